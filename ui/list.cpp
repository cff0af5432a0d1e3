/*
 * Implements the list. CListUI holds two fixed children, a header at index 0 and a scrolling
 * vertical body at index 1, and routes row additions and removals to the body. Rows of type
 * CListContainerElementUI point back to the list, which keeps current_ and each row's index and
 * selected flag in step through Reindex and SelectItem. During layout a row asks its owner for the
 * header and places child i in the rectangle of header column i. When painting, it asks the owner
 * for the selected, hot and line colours.
 */
#include "ui/list.h"

#include <algorithm>
#include <cstring>

#include "ui/skin_window.h"
#include "ui/text.h"

namespace ui {

// ---- header ----

CListHeaderItemUI::CListHeaderItemUI() {
    textStyle_ = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    textPadding_ = RECT{8, 0, 4, 0};
    textColor_ = 0xFF666C75;
}

const char* CListHeaderItemUI::GetClass() const {
    return "ListHeaderItemUI";
}

void* CListHeaderItemUI::GetInterface(const char* name) {
    return std::strcmp(name, "ListHeaderItem") == 0 ? this : CButtonUI::GetInterface(name);
}

void CListHeaderItemUI::Activate() {
    // A disabled item raises nothing.
    if (IsEnabled()) Notify("headerclick");
}

void CListHeaderItemUI::PaintBorder(CRender& render) {
    CButtonUI::PaintBorder(render);
    // A short separator at the right edge between columns.
    int height = pos_.bottom - pos_.top;
    render.FillRect(RECT{pos_.right - 1, pos_.top + height / 4, pos_.right, pos_.bottom - height / 4},
                    separatorColor_);
}

bool CListHeaderItemUI::SetAttribute(const std::string& name, const std::string& value) {
    // Returns false when ParseColor rejects the value, which the layout builder counts as a
    // problem.
    if (name == "sepcolor") return ParseColor(value.c_str(), &separatorColor_);
    return CButtonUI::SetAttribute(name, value);
}

CListHeaderUI::CListHeaderUI() {
    fixedHeight_ = 30;
    bkColor_ = 0xFFF5F6F8;
}

const char* CListHeaderUI::GetClass() const {
    return "ListHeaderUI";
}

void* CListHeaderUI::GetInterface(const char* name) {
    return std::strcmp(name, "ListHeader") == 0 ? this : CHorizontalLayoutUI::GetInterface(name);
}

// ---- row ----

const char* CListContainerElementUI::GetClass() const {
    return "ListContainerElementUI";
}

void* CListContainerElementUI::GetInterface(const char* name) {
    // Two interface names both resolve to the row.
    if (std::strcmp(name, "ListContainerElement") == 0 || std::strcmp(name, "ListItem") == 0) return this;
    return CHorizontalLayoutUI::GetInterface(name);
}

void CListContainerElementUI::SetSelectedState(bool selected) {
    if (selected_ == selected) return;  // a repaint request per row and call adds up in long lists
    selected_ = selected;
    Invalidate();
}

void CListContainerElementUI::DoEvent(TEventUI& event) {
    switch (event.type) {
        case EventType::MouseEnter:
            hot_ = true;
            Invalidate();
            return;
        case EventType::MouseLeave:
            hot_ = false;
            Invalidate();
            return;
        case EventType::ButtonDown:
            if (!IsEnabled()) return;
            // SelectItem runs with its default notify, so a changed selection raises itemselect on
            // the list before the row raises itemclick.
            if (owner_) owner_->SelectItem(index_);
            Notify("itemclick");
            return;
        case EventType::DblClick:
            if (IsEnabled()) Notify("itemactivate");
            return;
        default:
            CHorizontalLayoutUI::DoEvent(event);
            return;
    }
}

SIZE CListContainerElementUI::LayoutChildren(const RECT& inner) {
    CListHeaderUI* header = owner_ ? owner_->GetHeader() : nullptr;
    // Without a visible header that has columns, the row lays out like a plain horizontal layout.
    if (!header || !header->IsVisible() || header->GetCount() == 0)
        return CHorizontalLayoutUI::LayoutChildren(inner);
    // Child i lies in column i; the header and the body share their left edge.
    int shift = pos_.left - header->GetPos().left;
    int column = 0;
    for (auto& item : items_) {
        CControlUI* child = item.get();
        // Hidden and floating children still use up a column, so child i always stays in column i.
        if (!child->IsOwnVisible() || child->IsFloat()) {
            ++column;
            continue;
        }
        RECT cell = inner;
        // Children beyond the last column span the whole inner rectangle horizontally.
        if (column < header->GetCount()) {
            RECT headerPos = header->GetItemAt(column)->GetPos();
            cell.left = headerPos.left + shift;
            cell.right = headerPos.right + shift;
        }
        RECT pad = child->GetPadding();
        SIZE size =
            ChildSize(child, SIZE{cell.right - cell.left - pad.left - pad.right, cell.bottom - cell.top});
        // A size of 0 or less from ChildSize means filling the cell minus the padding.
        int width = size.cx > 0 ? size.cx : cell.right - cell.left - pad.left - pad.right;
        int height = size.cy > 0 ? size.cy : cell.bottom - cell.top - pad.top - pad.bottom;
        child->SetPos(RECT{cell.left + pad.left, cell.top + pad.top, cell.left + pad.left + width,
                           cell.top + pad.top + height});
        ++column;
    }
    // The row reports its whole inner size, whatever the children took.
    return SIZE{inner.right - inner.left, inner.bottom - inner.top};
}

void CListContainerElementUI::PaintBkColor(CRender& render) {
    Argb color = bkColor_;
    // Selected wins over hot, and hot applies only while the row is enabled. Without an owner the
    // row paints its own background colour and no line.
    if (owner_ && selected_)
        color = owner_->GetItemSelectedBkColor();
    else if (owner_ && hot_ && IsEnabled())
        color = owner_->GetItemHotBkColor();
    render.FillRect(pos_, color, borderRound_);
    // A one-pixel line along the bottom edge separates rows.
    if (owner_)
        render.FillRect(RECT{pos_.left, pos_.bottom - 1, pos_.right, pos_.bottom},
                        owner_->GetItemLineColor());
}

// ---- list ----

CListUI::CListUI() : header_(new CListHeaderUI()), body_(new CVerticalLayoutUI()) {
    // CContainerUI::AddAt is called directly because CListUI::AddAt would send these controls into
    // the body.
    CContainerUI::AddAt(header_, 0);
    CContainerUI::AddAt(body_, 1);
    body_->EnableScrollBar(true);
}

const char* CListUI::GetClass() const {
    return "ListUI";
}

void* CListUI::GetInterface(const char* name) {
    return std::strcmp(name, "List") == 0 ? this : CVerticalLayoutUI::GetInterface(name);
}

int CListUI::GetCount() const {
    return body_->GetCount();
}

CControlUI* CListUI::GetItemAt(int index) const {
    return body_->GetItemAt(index);
}

bool CListUI::Add(CControlUI* control) {
    return AddAt(control, GetCount());
}

bool CListUI::AddAt(CControlUI* control, int index) {
    if (!control) return false;
    if (auto* header = dynamic_cast<CListHeaderUI*>(control)) {
        // The layout's header replaces the default one.
        CContainerUI::Remove(header_);
        header_ = header;
        return CContainerUI::AddAt(header, 0);
    }
    // The owner is set before the row enters the body, so its first layout and paint already see
    // the list.
    if (auto* row = dynamic_cast<CListContainerElementUI*>(control)) row->SetOwner(this);
    if (!body_->AddAt(control, index)) return false;
    // A row inserted at or before the selection pushes the selected row down one: inserting at 2
    // with current_ 3 makes it 4.
    if (current_ >= 0 && index <= current_) ++current_;
    // Only the rows from the new one on move: a list filled row by row stays linear.
    Reindex(index < 0 || index > body_->GetCount() - 1 ? body_->GetCount() - 1 : index);
    return true;
}

bool CListUI::Remove(CControlUI* control) {
    int index = body_->GetItemIndex(control);
    if (index < 0) return false;
    // Removing the selected row clears the selection, and removing one above it shifts the
    // selection up. Removing row 2 with current_ 5 gives 4.
    if (index == current_)
        current_ = -1;
    else if (index < current_)
        --current_;
    body_->Remove(control);
    // Every row is renumbered, since the rows after the removed one moved up.
    Reindex();
    return true;
}

void CListUI::RemoveAll() {
    current_ = -1;
    body_->RemoveAll();
    // The scroll position is reset so that an emptied and refilled list starts at the top.
    body_->SetScrollPos(SIZE{0, 0});
}

void CListUI::SortItems(const std::function<bool(CControlUI*, CControlUI*)>& less) {
    std::vector<CControlUI*> order;
    for (int i = 0; i < body_->GetCount(); ++i) order.push_back(body_->GetItemAt(i));
    // stable_sort keeps rows that compare equal in their former order.
    std::stable_sort(order.begin(), order.end(), less);
    // The selection is cleared without notifying before the rows move, since the old index would
    // then point at a different row.
    SelectItem(-1, false);
    body_->Reorder(order);
    Reindex();
}

void CListUI::Reindex(int from) {
    for (int i = from < 0 ? 0 : from; i < body_->GetCount(); ++i) {
        if (auto* row = dynamic_cast<CListContainerElementUI*>(body_->GetItemAt(i))) {
            row->SetIndex(i);
            row->SetSelectedState(i == current_);
        }
    }
}

bool CListUI::SelectItem(int index, bool notify) {
    // An index at or past the count is refused and nothing changes. Indices below -1 are treated
    // as -1, meaning none.
    if (index >= GetCount()) return false;
    if (index < -1) index = -1;
    int old = current_;
    // Selecting the current row again succeeds without an event.
    if (old == index) return true;
    current_ = index;
    if (auto* row = dynamic_cast<CListContainerElementUI*>(GetItemAt(old))) row->SetSelectedState(false);
    if (auto* row = dynamic_cast<CListContainerElementUI*>(GetItemAt(index))) row->SetSelectedState(true);
    // The event carries the new index as wParam and the old one as the third argument.
    if (notify) Notify("itemselect", static_cast<WPARAM>(index), old);
    return true;
}

bool CListUI::SetAttribute(const std::string& name, const std::string& value) {
    const char* v = value.c_str();
    // Any header value other than hidden or false shows the header. header and vscrollbar always
    // report success.
    if (name == "header")
        header_->SetVisible(value != "hidden" && value != "false");
    else if (name == "itemselectedbkcolor")
        return ParseColor(v, &selectedBkColor_);
    else if (name == "itemhotbkcolor")
        return ParseColor(v, &hotBkColor_);
    else if (name == "itemlinecolor")
        return ParseColor(v, &lineColor_);
    else if (name == "vscrollbar")
        body_->EnableScrollBar(ParseBool(v));
    else
        return CVerticalLayoutUI::SetAttribute(name, value);
    return true;
}

}  // namespace ui
