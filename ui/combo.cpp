/*
 * Implements the drop-down list as a button that keeps its own items and current index and paints
 * the current item's text in place of a caption. A click raises "click" and opens a pop-up menu of
 * the item texts under the combo. The chosen index comes back through a callback and goes to
 * SelectItem, which raises "itemselect".
 */
#include "ui/combo.h"

#include <cstring>

#include "ui/popup_menu.h"
#include "ui/skin_window.h"

namespace ui {

CComboUI::CComboUI() {
    textStyle_ = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    textPadding_ = RECT{6, 0, 20, 0};
}

const char* CComboUI::GetClass() const {
    return "ComboUI";
}

void* CComboUI::GetInterface(const char* name) {
    return std::strcmp(name, "Combo") == 0 ? this : CButtonUI::GetInterface(name);
}

void CComboUI::AddItem(const std::string& text, const std::string& userData) {
    items_.push_back(Item{text, userData});
}

void CComboUI::RemoveAll() {
    items_.clear();
    current_ = -1;
    Invalidate();
}

std::string CComboUI::GetItemText(int index) const {
    if (index < 0 || index >= GetCount()) return std::string();
    return items_[static_cast<size_t>(index)].text;
}

std::string CComboUI::GetItemUserData(int index) const {
    if (index < 0 || index >= GetCount()) return std::string();
    return items_[static_cast<size_t>(index)].userData;
}

bool CComboUI::SelectItem(int index, bool notify) {
    // -1 is accepted and clears the selection; any other index out of range is refused and nothing
    // changes.
    if (index < -1 || index >= GetCount()) return false;
    int old = current_;
    current_ = index;
    Invalidate();
    // Moving from index 2 to none gives wParam (WPARAM)-1 and lParam 2.
    if (notify && old != index) Notify("itemselect", static_cast<WPARAM>(index), old);
    return true;
}

void CComboUI::Activate() {
    if (!IsEnabled()) return;
    Notify("click");
    DropDown();
}

void CComboUI::DropDown() {
    if (!window_ || !window_->GetHWND() || items_.empty()) return;
    std::vector<std::string> texts;
    for (const Item& item : items_) texts.push_back(item.text);
    // The corner is one pixel under the bottom edge, in screen coordinates; the pop-up is made as
    // wide as the combo.
    POINT corner{pos_.left, pos_.bottom + 1};
    ClientToScreen(window_->GetHWND(), &corner);
    CSkinWindow* window = window_;
    CComboUI* self = this;
    // The combo may be gone when the choice arrives: use it only while it is still in the window.
    CMenuWnd::Show(
        window_->GetHWND(), corner, dropLayout_, texts,
        [window, self](int index, const std::string&) {
            // The text given with the choice is ignored; the index goes to SelectItem, which
            // raises "itemselect" only when it differs.
            if (window->ContainsControl(self)) self->SelectItem(index);
        },
        pos_.right - pos_.left);
}

void CComboUI::PaintText(CRender& render) {
    RECT rc{pos_.left + textPadding_.left, pos_.top + textPadding_.top, pos_.right - textPadding_.right,
            pos_.bottom - textPadding_.bottom};
    render.DrawText(rc, GetItemText(current_), CurrentTextColor(), FontHandle(), textStyle_);
}

bool CComboUI::SetAttribute(const std::string& name, const std::string& value) {
    if (name == "droplayout")
        dropLayout_ = value;
    else
        return CButtonUI::SetAttribute(name, value);
    return true;
}

}  // namespace ui
