// A thin scroll bar of a container: a rounded thumb on a light track, dragged with the mouse or
// moved by the wheel. It belongs to its container and is shown only while the content overflows.
#pragma once

#include "ui/control.h"

namespace ui {

class CContainerUI;

class CScrollBarUI : public CControlUI {
public:
    CScrollBarUI(CContainerUI* owner, bool horizontal);
    const char* GetClass() const override;
    void* GetInterface(const char* name) override;

    bool IsHorizontal() const { return horizontal_; }
    int GetScrollRange() const { return range_; }
    void SetScrollRange(int range);
    int GetScrollPos() const { return pos_value_; }
    void SetScrollPos(int pos);
    int GetLineSize() const { return lineSize_; }
    int GetThickness() const { return thickness_; }
    // Length of the visible part, for the thumb's size.
    void SetPageSize(int page) { page_ = page; }

    bool SetAttribute(const std::string& name, const std::string& value) override;
    void DoEvent(TEventUI& event) override;
    void DoPaint(CRender& render, const RECT& paint) override;

private:
    RECT ThumbRect() const;

    CContainerUI* owner_;  // borrowed: the container owns this bar
    bool horizontal_;
    int range_ = 0;
    int pos_value_ = 0;
    int page_ = 0;
    int lineSize_ = 30;
    int thickness_ = 8;
    bool hot_ = false;
    bool dragging_ = false;
    int dragStart_ = 0;
    int dragStartPos_ = 0;
    Argb thumbColor_ = 0xFFC8CCD2;
    Argb thumbHotColor_ = 0xFFA8ADB5;
};

}  // namespace ui
