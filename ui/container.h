// Containers and the layouts that place their children: a plain container (children fill it),
// vertical and horizontal layouts (fixed, relative and shared sizes along one axis), tile layout
// (a grid of equal cells) and tab layout (one child shown at a time). Containers own children.
#pragma once

#include <memory>
#include <vector>

#include "ui/control.h"

namespace ui {

class CScrollBarUI;

class CContainerUI : public CControlUI {
public:
    CContainerUI();
    ~CContainerUI() override;
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;

    // Children. Add and AddAt take ownership; Remove and RemoveAll delete (after the current
    // message, so that a control may remove itself or its row from inside its own event).
    int GetCount() const { return static_cast<int>(items_.size()); }
    CControlUI* GetItemAt(int index) const;
    int GetItemIndex(CControlUI* control) const;
    virtual bool Add(CControlUI* control);
    virtual bool AddAt(CControlUI* control, int index);
    virtual bool Remove(CControlUI* control);
    virtual void RemoveAll();
    // Reorders the children (used for sorting rows); the order must hold the same controls.
    void Reorder(const std::vector<CControlUI*>& order);

    RECT GetInset() const { return inset_; }
    void SetInset(RECT rc) { SetAndRelayout(inset_, rc); }
    int GetChildPadding() const { return childPadding_; }
    void SetChildPadding(int padding) { SetAndRelayout(childPadding_, padding); }

    // Scrolling: content larger than the container scrolls when the bar is enabled.
    void EnableScrollBar(bool vertical, bool horizontal = false);
    CScrollBarUI* GetVerticalScrollBar() const { return vscroll_.get(); }
    CScrollBarUI* GetHorizontalScrollBar() const { return hscroll_.get(); }
    SIZE GetScrollPos() const;
    SIZE GetScrollRange() const;
    void SetScrollPos(SIZE pos);
    void LineUp();
    void LineDown();

    // With autoheight, a container without fixed height is as tall as its content (children with
    // fixed heights, paddings, inset).
    void SetAutoHeight(bool value) { SetAndRelayout(autoHeight_, value); }
    SIZE EstimateSize(SIZE available) override;

    void SetWindow(CSkinWindow* window, CControlUI* parent, bool init = true) override;
    void SetPos(RECT rc) override;
    void SetInternVisible(bool visible = true) override;
    void SetVisible(bool visible = true) override;
    bool SetAttribute(const std::string& name, const std::string& value) override;
    CControlUI* FindControl(const std::string& name) override;
    CControlUI* FindControlAt(POINT pt) override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(CRender& render, const RECT& paint) override;

protected:
    // Places the children inside `inner` (the rectangle less inset and scroll bars) and returns
    // the size the content needs (for the scroll bars).
    virtual SIZE LayoutChildren(const RECT& inner);
    // Places float children relative to the container's corner.
    void LayoutFloatChildren();
    // Size of a child in the room given, with min/max applied; 0 stays 0 (a share).
    SIZE ChildSize(CControlUI* child, SIZE room) const;
    // Places the visible, non-float children one after the other inside `inner`, top to bottom
    // (vertical) or left to right, with childPadding between them: fixed lengths as they are, the
    // free room shared among those without one, each filling the room across the line unless it
    // has a size of its own. Returns the size the content needs.
    SIZE StackChildren(const RECT& inner, bool vertical);
    void ProcessScrollBars(const RECT& rc, SIZE content);
    RECT InnerRect() const;

    std::vector<std::unique_ptr<CControlUI>> items_;
    RECT inset_{0, 0, 0, 0};
    int childPadding_ = 0;
    bool autoHeight_ = false;
    std::unique_ptr<CScrollBarUI> vscroll_;
    std::unique_ptr<CScrollBarUI> hscroll_;
};

class CVerticalLayoutUI : public CContainerUI {
public:
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;

protected:
    SIZE LayoutChildren(const RECT& inner) override;
};

class CHorizontalLayoutUI : public CContainerUI {
public:
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;

protected:
    SIZE LayoutChildren(const RECT& inner) override;
};

// A grid: `columns` cells per row (default 1), the cell width shared (or `itemsize`), the cell
// height from the child (its fixed height) or `itemsize`; child padding between cells both ways.
class CTileLayoutUI : public CContainerUI {
public:
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;
    void SetColumns(int columns);
    void SetItemSize(SIZE size);
    bool SetAttribute(const std::string& name, const std::string& value) override;

protected:
    SIZE LayoutChildren(const RECT& inner) override;

private:
    int columns_ = 1;
    SIZE itemSize_{0, 0};
};

// One child at a time fills the container.
class CTabLayoutUI : public CContainerUI {
public:
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;
    int GetCurSel() const { return current_; }
    bool SelectItem(int index);
    bool SelectItem(CControlUI* control) { return SelectItem(GetItemIndex(control)); }
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    void RemoveAll() override;
    bool SetAttribute(const std::string& name, const std::string& value) override;

private:
    int current_ = -1;
    int wanted_ = -1;  // selectedid of the layout, applied when that child arrives
};

}  // namespace ui
