// Clickable controls: a button with state images and colours, an option (selected or not, in an
// optional group of which one is selected) and a check box.
#pragma once

#include "ui/label.h"

namespace ui {

class CButtonUI : public CLabelUI {
public:
    CButtonUI();
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;
    bool IsCaptionClickable() const override { return true; }

    // The action of a completed click: raises "click".
    virtual void Activate();

    void SetNormalImage(const std::string& desc) { SetAndRepaint(normalImage_, desc); }
    void SetHotImage(const std::string& desc) { SetAndRepaint(hotImage_, desc); }
    void SetPushedImage(const std::string& desc) { SetAndRepaint(pushedImage_, desc); }
    void SetDisabledImage(const std::string& desc) { SetAndRepaint(disabledImage_, desc); }
    void SetForeImage(const std::string& desc) { SetAndRepaint(foreImage_, desc); }
    void SetHotTextColor(Argb color) { SetAndRepaint(hotTextColor_, color); }
    void SetHotBkColor(Argb color) { SetAndRepaint(hotBkColor_, color); }
    void SetPushedBkColor(Argb color) { SetAndRepaint(pushedBkColor_, color); }
    bool IsHot() const { return hot_; }
    bool IsPushed() const { return pushed_ && inside_; }

    bool SetAttribute(const std::string& name, const std::string& value) override;
    void DoEvent(TEventUI& event) override;

protected:
    void PaintBkColor(CRender& render) override;
    void PaintStatusImage(CRender& render) override;
    Argb CurrentTextColor() const override;

    std::string normalImage_;
    std::string hotImage_;
    std::string pushedImage_;
    std::string disabledImage_;
    std::string foreImage_;
    Argb hotBkColor_ = 0;
    Argb pushedBkColor_ = 0;
    Argb disabledBkColor_ = 0;
    Argb hotTextColor_ = 0;
    Argb pushedTextColor_ = 0;
    bool hot_ = false;
    bool pushed_ = false;  // the left button went down on this button and is still down
    bool inside_ = false;  // the mouse is over it while pushed
};

class COptionUI : public CButtonUI {
public:
    ~COptionUI() override;
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;

    bool IsSelected() const { return selected_; }
    // Changes the selection; with notify, raises "selectchanged". Selecting an option of a group
    // unselects the others of the group (without events).
    void Selected(bool selected, bool notify = true);
    const std::string& GetGroup() const { return group_; }
    void SetGroup(const std::string& group);
    // Raises "click" first, then changes the selection: an option of a group becomes selected,
    // an option without group flips.
    void Activate() override;
    void SetSelectedImage(const std::string& desc) { SetAndRepaint(selectedImage_, desc); }
    void SetSelectedHotImage(const std::string& desc) { SetAndRepaint(selectedHotImage_, desc); }
    void SetSelectedDisabledImage(const std::string& desc) { SetAndRepaint(selectedDisabledImage_, desc); }
    void SetSelectedTextColor(Argb color) { SetAndRepaint(selectedTextColor_, color); }
    void SetSelectedBkColor(Argb color) { SetAndRepaint(selectedBkColor_, color); }

    void DoInit() override;
    bool SetAttribute(const std::string& name, const std::string& value) override;

protected:
    void PaintBkColor(CRender& render) override;
    void PaintStatusImage(CRender& render) override;
    Argb CurrentTextColor() const override;

    bool selected_ = false;
    std::string group_;
    std::string selectedImage_;
    std::string selectedHotImage_;
    std::string selectedDisabledImage_;
    Argb selectedBkColor_ = 0;
    Argb selectedTextColor_ = 0;
};

class CCheckBoxUI : public COptionUI {
public:
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;
    bool IsChecked() const { return IsSelected(); }
    void SetCheck(bool checked, bool notify = true) { Selected(checked, notify); }
};

}  // namespace ui
