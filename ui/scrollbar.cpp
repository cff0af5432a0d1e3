/*
 * Implements the scroll bar. It keeps a range (the overflowing length), a position within 0..range
 * and a page length, and ThumbRect derives the thumb's size and place from them. Mouse events are
 * not applied to pos_value_ directly. They are turned into a new scroll position handed to the
 * owner container through its SetScrollPos, and the wheel is passed on to the container.
 */
#include "ui/scrollbar.h"

#include <cstdlib>
#include <cstring>

#include "ui/container.h"
#include "ui/text.h"

namespace ui {

CScrollBarUI::CScrollBarUI(CContainerUI* owner, bool horizontal) : owner_(owner), horizontal_(horizontal) {}

const char* CScrollBarUI::GetClass() const {
    return "ScrollBarUI";
}

void* CScrollBarUI::GetInterface(const char* name) {
    return std::strcmp(name, "ScrollBar") == 0 ? this : CControlUI::GetInterface(name);
}

void CScrollBarUI::SetScrollRange(int range) {
    // A negative range counts as 0, and the position is pulled back into the new range.
    range_ = range < 0 ? 0 : range;
    if (pos_value_ > range_) pos_value_ = range_;
}

void CScrollBarUI::SetScrollPos(int pos) {
    if (pos < 0) pos = 0;
    if (pos > range_) pos = range_;
    pos_value_ = pos;
}

bool CScrollBarUI::SetAttribute(const std::string& name, const std::string& value) {
    // Unknown names go to CControlUI. For colours, the result of ParseColor is returned.
    if (name == "linesize")
        lineSize_ = std::atoi(value.c_str());
    else if (name == "thickness")
        thickness_ = std::atoi(value.c_str());
    else if (name == "thumbcolor")
        return ParseColor(value.c_str(), &thumbColor_);
    else if (name == "thumbhotcolor")
        return ParseColor(value.c_str(), &thumbHotColor_);
    else
        return CControlUI::SetAttribute(name, value);
    return true;
}

RECT CScrollBarUI::ThumbRect() const {
    RECT rc = pos_;
    int track = horizontal_ ? rc.right - rc.left : rc.bottom - rc.top;
    int total = page_ + range_;
    // The thumb length is track × page / (page + range), kept between 20 px and the track length.
    // For example, track 200, page 300 and range 300 give length 100; at position 150 the offset
    // is (200 − 100) × 150 / 300 = 50.
    int length = total > 0 ? track * page_ / total : track;
    if (length < 20) length = 20;
    if (length > track) length = track;
    int offset = range_ > 0 ? (track - length) * pos_value_ / range_ : 0;
    if (horizontal_) {
        rc.left += offset;
        rc.right = rc.left + length;
    } else {
        rc.top += offset;
        rc.bottom = rc.top + length;
    }
    return rc;
}

void CScrollBarUI::DoEvent(TEventUI& event) {
    // Hot-state changes are handled by TrackHot, and an event it consumes goes no further.
    if (TrackHot(event, hot_)) return;
    switch (event.type) {
        case EventType::ButtonDown: {
            RECT thumb = ThumbRect();
            if (PtInRect(&thumb, event.ptMouse)) {
                dragging_ = true;
                dragStart_ = horizontal_ ? event.ptMouse.x : event.ptMouse.y;
                dragStartPos_ = pos_value_;
            } else {
                // A press on the track moves by a page towards the press.
                bool before = horizontal_ ? event.ptMouse.x < thumb.left : event.ptMouse.y < thumb.top;
                SIZE pos = owner_->GetScrollPos();
                int step = before ? -page_ : page_;
                if (horizontal_)
                    pos.cx += step;
                else
                    pos.cy += step;
                owner_->SetScrollPos(pos);
            }
            break;
        }
        case EventType::MouseMove:
            if (dragging_) {
                RECT thumb = ThumbRect();
                int track = horizontal_ ? pos_.right - pos_.left : pos_.bottom - pos_.top;
                int thumbLength = horizontal_ ? thumb.right - thumb.left : thumb.bottom - thumb.top;
                int movable = track - thumbLength;
                int delta = (horizontal_ ? event.ptMouse.x : event.ptMouse.y) - dragStart_;
                // Pixels of drag are scaled to scroll units. For example, with 100 movable px and
                // range 300, a 10-px drag moves by 30. The value is not clamped here.
                int value = movable > 0 ? dragStartPos_ + delta * range_ / movable : dragStartPos_;
                SIZE pos = owner_->GetScrollPos();
                if (horizontal_)
                    pos.cx = value;
                else
                    pos.cy = value;
                owner_->SetScrollPos(pos);
            }
            break;
        case EventType::ButtonUp:
            dragging_ = false;
            break;
        case EventType::ScrollWheel:
            // Wheel events over the bar scroll the container's content.
            owner_->DoEvent(event);
            break;
        default:
            break;
    }
}

void CScrollBarUI::DoPaint(CRender& render, const RECT& paint) {
    RECT overlap;
    // Nothing is drawn while the content does not overflow.
    if (!IntersectRect(&overlap, &paint, &pos_) || range_ <= 0) return;
    RECT thumb = ThumbRect();
    // The thumb is narrowed by 1 px on each side across the bar. A radius of half the thickness
    // gives it fully rounded ends.
    InflateRect(&thumb, horizontal_ ? 0 : -1, horizontal_ ? -1 : 0);
    render.FillRect(thumb, (hot_ || dragging_) ? thumbHotColor_ : thumbColor_, thickness_ / 2);
}

}  // namespace ui
