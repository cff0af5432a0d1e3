/*
 * Implements a popup menu as its own top-most tool window. Show creates a CMenuWnd, which builds
 * from a layout through the builder callback. In InitWindow it appends the extra text items and
 * sizes itself to fit. A click on a menu element becomes an index among menu elements plus the
 * item's text, delivered either to the Chosen callback or as a message posted to the owner window,
 * and then the menu closes. Deactivation or Escape closes it without a choice. closing_ lets only
 * one close start, and the object deletes itself once its window is gone.
 */
#include "ui/popup_menu.h"

#include <cstring>

#include "ui/container.h"

namespace ui {

void ReleaseMenuText(LPARAM lParam) {
    // Frees the text copy that Notify posts as the lParam of kMenuCommandMessage; the receiver of
    // that message must call this once.
    delete[] reinterpret_cast<char*>(lParam);
}

CMenuElementUI::CMenuElementUI() {
    textStyle_ = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    textPadding_ = RECT{14, 0, 14, 0};
    fixedHeight_ = 30;
    hotBkColor_ = 0xFFEEF3FB;
    pushedBkColor_ = 0xFFE0EAF8;
    textColor_ = 0xFF333333;
}

const char* CMenuElementUI::GetClass() const {
    return "MenuElementUI";
}

void* CMenuElementUI::GetInterface(const char* name) {
    return std::strcmp(name, "MenuElement") == 0 ? this : CButtonUI::GetInterface(name);
}

CMenuWnd::CMenuWnd(const std::string& layout) : layout_(layout) {}

CControlUI* CMenuWnd::CreateControl(const std::string& type) {
    // Builder callback used while the layout is built, so the layout may use MenuElement and Menu
    // tags.
    if (type == "MenuElement") return new CMenuElementUI();
    if (type == "Menu") return new CVerticalLayoutUI();
    return nullptr;
}

CContainerUI* CMenuWnd::ItemContainer() const {
    // A control named menu holds the items. Without one, the root holds them, provided it is a
    // container.
    if (auto* menu = dynamic_cast<CContainerUI*>(FindControl("menu"))) return menu;
    return dynamic_cast<CContainerUI*>(GetRoot());
}

int CMenuWnd::GetItemCount() const {
    CContainerUI* container = ItemContainer();
    int count = 0;
    for (int i = 0; container && i < container->GetCount(); ++i) {
        // Only menu elements count, so other controls between items do not shift the numbering.
        if (dynamic_cast<CMenuElementUI*>(container->GetItemAt(i))) ++count;
    }
    return count;
}

void CMenuWnd::InitWindow() {
    // When no root exists by now, a default one named menu is made, so ItemContainer finds it.
    if (!GetRoot()) {
        // The built-in look: white, a light border, 30-pixel rows.
        auto* root = new CVerticalLayoutUI();
        root->SetName("menu");
        root->SetBkColor(0xFFFFFFFF);
        root->SetBorderColor(0xFFDADDE2);
        root->SetBorderSize(1);
        root->SetInset(RECT{1, 4, 1, 4});
        SetRoot(root);
    }
    CContainerUI* container = ItemContainer();
    if (!container) return;
    for (const std::string& text : extraItems_) {
        auto* item = new CMenuElementUI();
        item->SetText(text);
        container->Add(item);
    }
    // Height: the items plus the insets of the containers down to them.
    int height = 0;
    for (int i = 0; i < container->GetCount(); ++i) {
        CControlUI* item = container->GetItemAt(i);
        if (!item->IsOwnVisible()) continue;
        RECT pad = item->GetPadding();
        // Each visible item adds its fixed height, or 30 when none is set, plus its vertical
        // padding.
        height += (item->GetFixedHeight() > 0 ? item->GetFixedHeight() : 30) + pad.top + pad.bottom;
    }
    // Example with the default root: two items and insets of 4 + 4 give 30 * 2 + 8 = 68.
    for (CControlUI* c = container; c; c = c->GetParent()) {
        if (auto* box = dynamic_cast<CContainerUI*>(c))
            height += box->GetInset().top + box->GetInset().bottom;
    }
    // The width is the initial width or 140, raised to minWidth_.
    int width = GetInitSize().cx > 0 ? GetInitSize().cx : 140;
    if (width < minWidth_) width = minWidth_;
    ResizeClient(width, height);
}

void CMenuWnd::Notify(TNotifyUI& msg) {
    // closing_ drops clicks that arrive after a close has begun.
    if (msg.type != "click" || closing_) return;
    auto* item = dynamic_cast<CMenuElementUI*>(msg.sender);
    if (!item) return;
    CContainerUI* container = ItemContainer();
    int index = -1;
    for (int i = 0, n = 0; container && i < container->GetCount(); ++i) {
        if (!dynamic_cast<CMenuElementUI*>(container->GetItemAt(i))) continue;
        // index counts menu elements only, matching GetItemCount. It stays -1 if the item is not
        // in the container.
        if (container->GetItemAt(i) == item) index = n;
        ++n;
    }
    std::string text = item->GetText();
    closing_ = true;
    if (chosen_) {
        chosen_(index, text);
    } else if (owner_ && IsWindow(owner_)) {
        // The text is copied to the heap because this object deletes itself when its window
        // closes, possibly before the owner handles the posted message.
        char* copy = new char[text.size() + 1];
        std::memcpy(copy, text.c_str(), text.size() + 1);
        if (!PostMessageA(owner_, kMenuCommandMessage, static_cast<WPARAM>(index),
                          reinterpret_cast<LPARAM>(copy))) {
            // A failed post leaves the copy unclaimed, so it is freed here.
            delete[] copy;
        }
    }
    Close(IDOK);
}

LRESULT CMenuWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM, bool& handled) {
    // handled stays false, so the base window still processes every message.
    handled = false;
    if ((message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE) ||
        (message == WM_KEYDOWN && wParam == VK_ESCAPE)) {
        // Clicking elsewhere or Escape dismisses the menu.
        if (!closing_) {
            closing_ = true;
            Close(IDCANCEL);
        }
    }
    return 0;
}

void CMenuWnd::OnFinalMessage(HWND) {
    // The menu owns itself, so the pointer returned by Show is invalid after this.
    delete this;
}

CMenuWnd* CMenuWnd::Show(HWND owner, POINT screenPoint, const std::string& layout,
                         const std::vector<std::string>& items, Chosen chosen, int minWidth) {
    auto* menu = new CMenuWnd(layout);
    menu->extraItems_ = items;
    menu->chosen_ = std::move(chosen);
    menu->owner_ = owner;
    menu->minWidth_ = minWidth;
    // The window is created at the point with zero size; its real size is read back from the
    // window afterwards.
    if (!menu->Create(owner, "", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, screenPoint.x, screenPoint.y, 0,
                      0)) {
        delete menu;
        return nullptr;
    }
    // Keep it on the work area: open upwards or leftwards when there is no room.
    RECT rc;
    GetWindowRect(menu->GetHWND(), &rc);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoA(MonitorFromPoint(screenPoint, MONITOR_DEFAULTTONEAREST), &monitor);
    int x = screenPoint.x;
    int y = screenPoint.y;
    // When the menu would run past the right edge of the work area, it moves left so that its
    // right edge meets that edge.
    if (x + (rc.right - rc.left) > monitor.rcWork.right) x = monitor.rcWork.right - (rc.right - rc.left);
    // When it would run past the bottom, it opens upwards from the point. A work bottom of 1040, a
    // point at y 1000 and a height of 68 give y 932.
    if (y + (rc.bottom - rc.top) > monitor.rcWork.bottom) y = screenPoint.y - (rc.bottom - rc.top);
    SetWindowPos(menu->GetHWND(), HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    // Foreground activation means that a later deactivation reaches HandleMessage and closes the
    // menu.
    SetForegroundWindow(menu->GetHWND());
    return menu;
}

}  // namespace ui
