/*
 * Implements the containers: CContainerUI owns its children through unique_ptr, lays them out
 * inside its inset and can add scroll bars. The vertical, horizontal, tile and tab layouts replace
 * LayoutChildren, and tabs also choose which child shows. Layout runs from SetPos, which calls
 * LayoutChildren on the inner rectangle shifted by the scroll position and uses the returned
 * content size to set the bars. Float children are placed last, from their own rectangles. Removed
 * children go to the window's delayed delete rather than being destroyed at once, so a control
 * removed during its own event outlives that event.
 */
#include "ui/container.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "ui/scrollbar.h"
#include "ui/skin_window.h"
#include "ui/text.h"

namespace ui {
namespace {

int Clamp(int value, int low, int high) {
    // High is applied first, so when low exceeds high the result is low.
    if (value > high) value = high;
    if (value < low) value = low;
    return value;
}

}  // namespace

CContainerUI::CContainerUI() = default;

CContainerUI::~CContainerUI() {
    // Children first, while this container is still whole for their window's bookkeeping.
    items_.clear();
}

const char* CContainerUI::GetClass() const {
    return "ContainerUI";
}

void* CContainerUI::GetInterface(const char* name) {
    return std::strcmp(name, "Container") == 0 ? this : CControlUI::GetInterface(name);
}

CControlUI* CContainerUI::GetItemAt(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

int CContainerUI::GetItemIndex(CControlUI* control) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == control) return static_cast<int>(i);
    }
    return -1;
}

bool CContainerUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CContainerUI::AddAt(CControlUI* control, int index) {
    if (!control) return false;
    // An index out of range appends: on three children, AddAt(c, -1) and AddAt(c, 99) both put c
    // at 3.
    if (index < 0 || index > GetCount()) index = GetCount();
    // From here the container owns control, and only it may delete it.
    items_.insert(items_.begin() + index, std::unique_ptr<CControlUI>(control));
    control->SetInternVisible(IsVisible());
    control->SetWindow(window_, this);
    NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI* control) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (it->get() != control) continue;
        // The child is taken out of the list before being handed on, so the container no longer
        // lists a child the window deletes later.
        std::unique_ptr<CControlUI> removed = std::move(*it);
        items_.erase(it);
        NeedUpdate();
        if (window_) window_->DelayedDelete(removed.release());
        return true;
    }
    return false;
}

void CContainerUI::RemoveAll() {
    std::vector<std::unique_ptr<CControlUI>> removed;
    // Swapping first leaves the container empty before any child is handed on.
    removed.swap(items_);
    for (auto& item : removed) {
        if (window_) window_->DelayedDelete(item.release());
    }
    NeedUpdate();
}

void CContainerUI::Reorder(const std::vector<CControlUI*>& order) {
    // The order must name every child once; a different count leaves everything as it was.
    if (order.size() != items_.size()) return;
    std::vector<std::unique_ptr<CControlUI>> sorted;
    for (CControlUI* control : order) {
        for (auto& item : items_) {
            if (item.get() == control) {
                sorted.push_back(std::move(item));
                break;
            }
        }
    }
    if (sorted.size() != order.size()) {
        // Not a permutation: put back what was moved and keep the old order.
        for (auto& item : items_) {
            if (item) sorted.push_back(std::move(item));
        }
    }
    items_.swap(sorted);
    NeedUpdate();
}

void CContainerUI::EnableScrollBar(bool vertical, bool horizontal) {
    // Asking for a bar that already exists keeps it with its position; turning one off destroys
    // it.
    if (vertical && !vscroll_) {
        vscroll_ = std::make_unique<CScrollBarUI>(this, false);
        vscroll_->SetWindow(window_, this);
    } else if (!vertical) {
        vscroll_.reset();
    }
    if (horizontal && !hscroll_) {
        hscroll_ = std::make_unique<CScrollBarUI>(this, true);
        hscroll_->SetWindow(window_, this);
    } else if (!horizontal) {
        hscroll_.reset();
    }
    NeedUpdate();
}

SIZE CContainerUI::GetScrollPos() const {
    return SIZE{hscroll_ ? hscroll_->GetScrollPos() : 0, vscroll_ ? vscroll_->GetScrollPos() : 0};
}

SIZE CContainerUI::GetScrollRange() const {
    return SIZE{hscroll_ ? hscroll_->GetScrollRange() : 0, vscroll_ ? vscroll_->GetScrollRange() : 0};
}

void CContainerUI::SetScrollPos(SIZE pos) {
    // What the bars report is compared before and after, so a request that moves neither bar costs
    // no layout or repaint.
    SIZE old = GetScrollPos();
    if (vscroll_) vscroll_->SetScrollPos(pos.cy);
    if (hscroll_) hscroll_->SetScrollPos(pos.cx);
    SIZE now = GetScrollPos();
    if (now.cx == old.cx && now.cy == old.cy) return;
    // Laying out again at the same rectangle moves every child by the new offset.
    SetPos(pos_);
    Invalidate();
}

void CContainerUI::LineUp() {
    SIZE pos = GetScrollPos();
    // Without a vertical bar the step is 0 and nothing moves.
    pos.cy -= vscroll_ ? vscroll_->GetLineSize() : 0;
    SetScrollPos(pos);
}

void CContainerUI::LineDown() {
    SIZE pos = GetScrollPos();
    pos.cy += vscroll_ ? vscroll_->GetLineSize() : 0;
    SetScrollPos(pos);
}

void CContainerUI::SetWindow(CSkinWindow* window, CControlUI* parent, bool init) {
    CControlUI::SetWindow(window, parent, init);
    // Children and bars follow the container into the same window, with the container as their
    // parent.
    for (auto& item : items_) item->SetWindow(window, this, init);
    if (vscroll_) vscroll_->SetWindow(window, this, init);
    if (hscroll_) hscroll_->SetWindow(window, this, init);
}

void CContainerUI::SetVisible(bool visible) {
    if (visible_ == visible) return;
    CControlUI::SetVisible(visible);
    for (auto& item : items_) item->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible) {
    CControlUI::SetInternVisible(visible);
    for (auto& item : items_) item->SetInternVisible(IsVisible());
}

bool CContainerUI::SetAttribute(const std::string& name, const std::string& value) {
    int n[4] = {0, 0, 0, 0};
    if (name == "inset") {
        if (!ParseInts(value.c_str(), n, 4)) return false;
        SetInset(RECT{n[0], n[1], n[2], n[3]});
    } else if (name == "childpadding") {
        SetChildPadding(std::atoi(value.c_str()));
    } else if (name == "autoheight") {
        SetAutoHeight(ParseBool(value.c_str()));
    } else if (name == "vscrollbar") {
        // Each bar attribute keeps the other bar as it is.
        EnableScrollBar(ParseBool(value.c_str()), hscroll_ != nullptr);
    } else if (name == "hscrollbar") {
        EnableScrollBar(vscroll_ != nullptr, ParseBool(value.c_str()));
    } else {
        return CControlUI::SetAttribute(name, value);
    }
    return true;
}

SIZE CContainerUI::EstimateSize(SIZE available) {
    SIZE size = CControlUI::EstimateSize(available);
    // Children are measured only with autoheight and no fixed height; a fixed height wins.
    if (autoHeight_ && size.cy == 0) {
        // Lay the children out in a tall room to learn their extent; the real placement follows.
        int width = (size.cx > 0 ? size.cx : available.cx) - inset_.left - inset_.right;
        // A room of height 0 leaves sharing children at 0 (or their minimum). Example: a vertical
        // stack with children of 20 and 30, one sharing child and padding 5 gives 20+30+0+2*5 =
        // 60, plus the top and bottom inset.
        SIZE content = LayoutChildren(RECT{0, 0, width > 0 ? width : 0, 0});
        size.cy = content.cy + inset_.top + inset_.bottom;
    }
    return size;
}

RECT CContainerUI::InnerRect() const {
    RECT rc{pos_.left + inset_.left, pos_.top + inset_.top, pos_.right - inset_.right,
            pos_.bottom - inset_.bottom};
    // A rectangle smaller than its inset collapses to zero size instead of turning inside out.
    if (rc.right < rc.left) rc.right = rc.left;
    if (rc.bottom < rc.top) rc.bottom = rc.top;
    return rc;
}

SIZE CContainerUI::ChildSize(CControlUI* child, SIZE room) const {
    SIZE size = child->EstimateSize(room);
    // Only a size the child asks for is clamped; 0 means fill and is left to the layout.
    if (size.cx > 0) size.cx = Clamp(size.cx, child->GetMinWidth(), child->GetMaxWidth());
    if (size.cy > 0) size.cy = Clamp(size.cy, child->GetMinHeight(), child->GetMaxHeight());
    return size;
}

void CContainerUI::SetPos(RECT rc) {
    CControlUI::SetPos(rc);
    RECT inner = InnerRect();
    SIZE scroll = GetScrollPos();
    bool vshown = false;
    bool hshown = false;
    // At most two passes: the second one leaves room for a bar that the first showed to be needed.
    for (int pass = 0; pass < 2; ++pass) {
        RECT room = inner;
        // A bar's thickness is taken off only in the second pass, after the first pass found the
        // bar needed.
        if (vshown) room.right -= vscroll_->GetThickness();
        if (hshown) room.bottom -= hscroll_->GetThickness();
        RECT shifted = room;
        OffsetRect(&shifted, -scroll.cx, -scroll.cy);
        SIZE content = LayoutChildren(shifted);
        // A bar is needed only where it exists and the content exceeds the room.
        bool needV = vscroll_ && content.cy > room.bottom - room.top;
        bool needH = hscroll_ && content.cx > room.right - room.left;
        // Example: 500 of content in a 300 room. Pass one finds the vertical bar needed; pass two
        // lays out in the narrower room and, when the same bars are still needed, sets them and
        // stops.
        if (needV == vshown && needH == hshown) {
            ProcessScrollBars(room, content);
            // A scroll position beyond the new range is pulled back and the children placed again.
            SIZE clamped = GetScrollPos();
            if (clamped.cx != scroll.cx || clamped.cy != scroll.cy) {
                shifted = room;
                OffsetRect(&shifted, -clamped.cx, -clamped.cy);
                LayoutChildren(shifted);
            }
            break;
        }
        vshown = needV;
        hshown = needH;
        // If the second pass still disagrees, its findings are used as they are rather than
        // running a third pass.
        if (pass == 1) ProcessScrollBars(room, content);
    }
    LayoutFloatChildren();
}

void CContainerUI::ProcessScrollBars(const RECT& room, SIZE content) {
    if (vscroll_) {
        int page = room.bottom - room.top;
        // The range is the overflow: content 500 in a page of 300 gives 200, while content that
        // fits gives 0 and hides the bar.
        int range = content.cy - page;
        vscroll_->SetScrollRange(range > 0 ? range : 0);
        vscroll_->SetPageSize(page);
        vscroll_->SetVisible(range > 0);
        // The vertical bar takes the strip right of the room, reserved when SetPos found the bar
        // needed.
        vscroll_->SetPos(RECT{room.right, room.top, room.right + vscroll_->GetThickness(), room.bottom});
    }
    if (hscroll_) {
        int page = room.right - room.left;
        int range = content.cx - page;
        hscroll_->SetScrollRange(range > 0 ? range : 0);
        hscroll_->SetPageSize(page);
        hscroll_->SetVisible(range > 0);
        hscroll_->SetPos(RECT{room.left, room.bottom, room.right, room.bottom + hscroll_->GetThickness()});
    }
}

SIZE CContainerUI::LayoutChildren(const RECT& inner) {
    // A plain container: every child fills the room (less its padding) or takes its fixed size.
    SIZE room{inner.right - inner.left, inner.bottom - inner.top};
    for (auto& item : items_) {
        CControlUI* child = item.get();
        // Floats are skipped here and placed later by LayoutFloatChildren from their own
        // rectangles.
        if (!child->IsOwnVisible() || child->IsFloat()) continue;
        RECT pad = child->GetPadding();
        SIZE size = ChildSize(child, SIZE{room.cx - pad.left - pad.right, room.cy - pad.top - pad.bottom});
        int width = size.cx > 0 ? size.cx : room.cx - pad.left - pad.right;
        int height = size.cy > 0 ? size.cy : room.cy - pad.top - pad.bottom;
        child->SetPos(RECT{inner.left + pad.left, inner.top + pad.top, inner.left + pad.left + width,
                           inner.top + pad.top + height});
    }
    // The content reported is the room itself, so a plain container never needs a scroll bar.
    return room;
}

void CContainerUI::LayoutFloatChildren() {
    for (auto& item : items_) {
        CControlUI* child = item.get();
        if (!child->IsOwnVisible() || !child->IsFloat()) continue;
        RECT f = child->GetFloatPos();
        // Float rectangles are offsets from the container's top-left corner, unaffected by inset
        // or scrolling.
        child->SetPos(RECT{pos_.left + f.left, pos_.top + f.top, pos_.left + f.right, pos_.top + f.bottom});
    }
}

CControlUI* CContainerUI::FindControl(const std::string& name) {
    if (name_ == name) return this;
    for (auto& item : items_) {
        // The search is depth first in child order, after the container itself; with duplicate
        // names the first one found wins.
        if (CControlUI* found = item->FindControl(name)) return found;
    }
    return nullptr;
}

CControlUI* CContainerUI::FindControlAt(POINT pt) {
    if (!IsVisible() || !PtInRect(&pos_, pt)) return nullptr;
    // Visible scroll bars are tested before any child, so they take the mouse first.
    if (vscroll_ && vscroll_->IsVisible() && PtInRect(&vscroll_->GetPos(), pt)) return vscroll_.get();
    if (hscroll_ && hscroll_->IsVisible() && PtInRect(&hscroll_->GetPos(), pt)) return hscroll_.get();
    // Floats lie over the laid-out children; later children over earlier ones.
    for (int pass = 0; pass < 2; ++pass) {
        for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
            // Pass 0 tries floats and pass 1 the others, each from the last child back.
            if ((*it)->IsFloat() != (pass == 0)) continue;
            if (CControlUI* found = (*it)->FindControlAt(pt)) return found;
        }
    }
    // A point on no child reaches the container only if it accepts the mouse.
    return mouseEnabled_ ? this : nullptr;
}

void CContainerUI::DoEvent(TEventUI& event) {
    // The wheel is taken only when there is a vertical range to scroll; otherwise the event goes
    // to the control's own handling.
    if (event.type == EventType::ScrollWheel && vscroll_ && vscroll_->GetScrollRange() > 0) {
        if (event.wParam == SB_LINEUP)
            LineUp();
        else
            LineDown();
        return;
    }
    CControlUI::DoEvent(event);
}

void CContainerUI::DoPaint(CRender& render, const RECT& paint) {
    RECT area;
    if (!IntersectRect(&area, &paint, &pos_)) return;
    PaintBkColor(render);
    PaintBkImage(render);
    PaintStatusImage(render);
    PaintText(render);
    {
        // Children and bars paint clipped to the repainted part of the container, so anything
        // reaching past it is cut; the border follows after the clip ends.
        CRender::ClipScope clip(render, area);
        for (int pass = 0; pass < 2; ++pass) {
            for (auto& item : items_) {
                CControlUI* child = item.get();
                // Pass 0 paints laid-out children and pass 1 the floats over them, matching the
                // hit-test order.
                if (!child->IsOwnVisible() || child->IsFloat() != (pass == 1)) continue;
                RECT overlap;
                if (IntersectRect(&overlap, &area, &child->GetPos())) child->DoPaint(render, area);
            }
        }
        if (vscroll_ && vscroll_->IsVisible()) vscroll_->DoPaint(render, area);
        if (hscroll_ && hscroll_->IsVisible()) hscroll_->DoPaint(render, area);
    }
    PaintBorder(render);
}

SIZE CContainerUI::StackChildren(const RECT& inner, bool vertical) {
    // "Along" is the stacking direction, "across" the other one.
    const SIZE room{inner.right - inner.left, inner.bottom - inner.top};
    const auto along = [vertical](SIZE size) { return vertical ? size.cy : size.cx; };
    const auto across = [vertical](SIZE size) { return vertical ? size.cx : size.cy; };
    const auto before = [vertical](const RECT& pad) {
        return static_cast<int>(vertical ? pad.top : pad.left);
    };
    const auto after = [vertical](const RECT& pad) {
        return static_cast<int>(vertical ? pad.bottom : pad.right);
    };
    const auto besideStart = [vertical](const RECT& pad) {
        return static_cast<int>(vertical ? pad.left : pad.top);
    };
    const auto besideEnd = [vertical](const RECT& pad) {
        return static_cast<int>(vertical ? pad.right : pad.bottom);
    };
    const int start = vertical ? inner.top : inner.left;
    const int side = vertical ? inner.left : inner.top;

    std::vector<SIZE> sizes(items_.size());
    int shares = 0;
    int used = 0;
    int shown = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        CControlUI* child = items_[i].get();
        if (!child->IsOwnVisible() || child->IsFloat()) continue;
        const RECT pad = child->GetPadding();
        // Each child is measured with the full length along the stack and the cross room less its
        // side padding.
        const int crossRoom = across(room) - besideStart(pad) - besideEnd(pad);
        sizes[i] = ChildSize(child, vertical ? SIZE{crossRoom, room.cy} : SIZE{room.cx, crossRoom});
        // A child with no length along the stack shares the free space.
        if (along(sizes[i]) == 0) ++shares;
        used += along(sizes[i]) + before(pad) + after(pad);
        ++shown;
    }
    // Padding goes only between shown children.
    if (shown > 1) used += (shown - 1) * childPadding_;
    int free = along(room) - used;
    if (free < 0) free = 0;
    // Example: a vertical stack 100 high, with fixed children of 30 and 20, no padding and two
    // sharing children, has 50 free, so each gets 25. With 51 free, the last sharing child gets
    // 26.
    const int share = shares > 0 ? free / shares : 0;
    const int remainder = shares > 0 ? free - share * shares : 0;
    int position = start;
    int seenShares = 0;
    int farSide = side;
    for (size_t i = 0; i < items_.size(); ++i) {
        CControlUI* child = items_[i].get();
        if (!child->IsOwnVisible() || child->IsFloat()) continue;
        const RECT pad = child->GetPadding();
        int length = along(sizes[i]);
        if (length == 0) {
            // The remainder goes to the last sharing child, so the shares fill the free space
            // exactly before clamping.
            length = share + (++seenShares == shares ? remainder : 0);
            length = vertical ? Clamp(length, child->GetMinHeight(), child->GetMaxHeight())
                              : Clamp(length, child->GetMinWidth(), child->GetMaxWidth());
        }
        int thickness =
            across(sizes[i]) > 0 ? across(sizes[i]) : across(room) - besideStart(pad) - besideEnd(pad);
        thickness = vertical ? Clamp(thickness, child->GetMinWidth(), child->GetMaxWidth())
                             : Clamp(thickness, child->GetMinHeight(), child->GetMaxHeight());
        const int first = position + before(pad);
        const int beside = side + besideStart(pad);
        child->SetPos(vertical ? RECT{beside, first, beside + thickness, first + length}
                               : RECT{first, beside, first + length, beside + thickness});
        // childPadding_ follows every child; the one after the last is taken back below.
        position += before(pad) + length + after(pad) + childPadding_;
        // The far cross edge, padding included, gives the extent across.
        farSide = std::max(farSide, beside + thickness + besideEnd(pad));
    }
    if (shown > 0) position -= childPadding_;
    const int extentAlong = position - start;
    const int extentAcross = farSide - side;
    return vertical ? SIZE{extentAcross, extentAlong} : SIZE{extentAlong, extentAcross};
}

// ---- vertical ----

const char* CVerticalLayoutUI::GetClass() const {
    return "VerticalLayoutUI";
}

void* CVerticalLayoutUI::GetInterface(const char* name) {
    return std::strcmp(name, "VerticalLayout") == 0 ? this : CContainerUI::GetInterface(name);
}

SIZE CVerticalLayoutUI::LayoutChildren(const RECT& inner) {
    return StackChildren(inner, true);
}

// ---- horizontal ----

const char* CHorizontalLayoutUI::GetClass() const {
    return "HorizontalLayoutUI";
}

void* CHorizontalLayoutUI::GetInterface(const char* name) {
    return std::strcmp(name, "HorizontalLayout") == 0 ? this : CContainerUI::GetInterface(name);
}

SIZE CHorizontalLayoutUI::LayoutChildren(const RECT& inner) {
    return StackChildren(inner, false);
}

// ---- tile ----

const char* CTileLayoutUI::GetClass() const {
    return "TileLayoutUI";
}

void* CTileLayoutUI::GetInterface(const char* name) {
    return std::strcmp(name, "TileLayout") == 0 ? this : CContainerUI::GetInterface(name);
}

void CTileLayoutUI::SetColumns(int columns) {
    // 0 or less becomes one column, so the division below never divides by 0.
    columns_ = columns > 0 ? columns : 1;
    NeedUpdate();
}

void CTileLayoutUI::SetItemSize(SIZE size) {
    itemSize_ = size;
    NeedUpdate();
}

bool CTileLayoutUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "columns") {
        SetColumns(std::atoi(value.c_str()));
    } else if (name == "itemsize") {
        int n[2];
        if (!ParseInts(value.c_str(), n, 2)) return false;
        SetItemSize(SIZE{n[0], n[1]});
    } else {
        return CContainerUI::SetAttribute(name, value);
    }
    return true;
}

SIZE CTileLayoutUI::LayoutChildren(const RECT& inner) {
    SIZE room{inner.right - inner.left, inner.bottom - inner.top};
    // Without a fixed item width, the columns share the room: 3 columns in 320 with padding 10
    // give (320-20)/3 = 100.
    int cellWidth = itemSize_.cx > 0 ? itemSize_.cx : (room.cx - childPadding_ * (columns_ - 1)) / columns_;
    std::vector<CControlUI*> shown;
    for (auto& item : items_) {
        if (item->IsOwnVisible() && !item->IsFloat()) shown.push_back(item.get());
    }
    int y = inner.top;
    for (size_t rowStart = 0; rowStart < shown.size(); rowStart += static_cast<size_t>(columns_)) {
        size_t rowEnd = std::min(shown.size(), rowStart + static_cast<size_t>(columns_));
        // The row is as tall as its tallest cell.
        int rowHeight = itemSize_.cy;
        for (size_t i = rowStart; i < rowEnd; ++i) {
            RECT pad = shown[i]->GetPadding();
            SIZE size = ChildSize(shown[i], SIZE{cellWidth - pad.left - pad.right, room.cy});
            rowHeight = std::max(rowHeight, static_cast<int>(size.cy + pad.top + pad.bottom));
        }
        for (size_t i = rowStart; i < rowEnd; ++i) {
            CControlUI* child = shown[i];
            RECT pad = child->GetPadding();
            // Cells sit at fixed steps; a narrower child is placed at its cell's left edge.
            int cellLeft = inner.left + static_cast<int>(i - rowStart) * (cellWidth + childPadding_);
            SIZE size = ChildSize(child, SIZE{cellWidth - pad.left - pad.right, rowHeight});
            int width = size.cx > 0 ? size.cx : cellWidth - pad.left - pad.right;
            int height = size.cy > 0 ? size.cy : rowHeight - pad.top - pad.bottom;
            child->SetPos(
                RECT{cellLeft + pad.left, y + pad.top, cellLeft + pad.left + width, y + pad.top + height});
        }
        y += rowHeight + childPadding_;
    }
    if (!shown.empty()) y -= childPadding_;
    int columnsUsed = std::min(static_cast<int>(shown.size()), columns_);
    // Only the columns used count: two children in 3 columns of 100 with padding 10 report a width
    // of 210.
    int width = columnsUsed > 0 ? columnsUsed * cellWidth + (columnsUsed - 1) * childPadding_ : 0;
    return SIZE{width, y - inner.top};
}

// ---- tab ----

const char* CTabLayoutUI::GetClass() const {
    return "TabLayoutUI";
}

void* CTabLayoutUI::GetInterface(const char* name) {
    return std::strcmp(name, "TabLayout") == 0 ? this : CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CTabLayoutUI::AddAt(CControlUI* control, int index) {
    if (!CContainerUI::AddAt(control, index)) return false;
    // The first child added becomes the current tab; every later one is added hidden.
    if (current_ < 0) {
        current_ = GetItemIndex(control);
    } else {
        // Inserting at or before the current index moves that index up one, so it still names the
        // same child.
        if (GetItemIndex(control) <= current_) ++current_;
        control->SetVisible(false);
    }
    // A selectedid that named a child not yet present is applied when that child arrives.
    if (wanted_ >= 0 && wanted_ == GetItemIndex(control)) {
        wanted_ = -1;
        SelectItem(GetItemIndex(control));
    }
    return true;
}

bool CTabLayoutUI::Remove(CControlUI* control) {
    int index = GetItemIndex(control);
    if (!CContainerUI::Remove(control)) return false;
    if (index == current_) {
        current_ = -1;
        // Removing the current tab selects the child that took its place, or the new last one.
        // With none left, SelectItem refuses -1 and current_ stays -1.
        SelectItem(index < GetCount() ? index : GetCount() - 1);
    } else if (index < current_) {
        --current_;
    }
    return true;
}

void CTabLayoutUI::RemoveAll() {
    current_ = -1;
    CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int index) {
    if (index < 0 || index >= GetCount()) return false;
    int old = current_;
    current_ = index;
    // Every other child is hidden, so only the chosen tab shows.
    for (int i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(i == index);
    NeedUpdate();
    // wParam is the new index and lParam the old one; -1 as old means no tab was current.
    if (old != index) Notify("tabselect", static_cast<WPARAM>(index), old);
    return true;
}

bool CTabLayoutUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "selectedid") {
        int index = std::atoi(value.c_str());
        // A negative index goes to SelectItem, which refuses it; an index too large is kept for
        // later.
        if (index < GetCount())
            SelectItem(index);
        else
            wanted_ = index;  // the children follow in the layout file
        return true;
    }
    return CContainerUI::SetAttribute(name, value);
}

}  // namespace ui
