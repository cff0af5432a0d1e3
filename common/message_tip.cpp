/*
 * Keeps one tip window for the process, created lazily by Instance and freed only by Destroy, that
 * shows a short text over the lower middle of an owner window. ShowTip stores the owner and text,
 * restarts a 10 ms timer and raises the window. Each tick then repositions the tip over the owner
 * and counts, and HideTip runs once the count reaches kTicksShown. The tip is shown without
 * activation and refuses activation by mouse, so the owner keeps its focus.
 */
#include "common/message_tip.h"

#include "common/message_box.h"

namespace {
CMessageTip* g_tip = nullptr;  // owned; created and used on the user-interface thread
}  // namespace

CMessageTip* CMessageTip::Instance(bool create) {
    if (!g_tip && create) {
        g_tip = new CMessageTip();
        // A window that cannot be created is deleted again, so callers get nullptr and the next
        // Instance(true) tries anew.
        if (!g_tip->Create(nullptr, "messagetip", WS_POPUP, WS_EX_TOOLWINDOW)) {
            delete g_tip;
            g_tip = nullptr;
        }
    }
    return g_tip;
}

void CMessageTip::Destroy() {
    delete g_tip;
    g_tip = nullptr;
}

void CMessageTip::Place(bool raise) {
    if (!IsWindow(owner_)) return;
    if (IsIconic(owner_)) {
        // Hidden while the owner is minimised.
        SetWindowPos(GetHWND(), HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        return;
    }
    RECT rc;
    GetWindowRect(owner_, &rc);
    // For an owner spanning x 100 to 900 and y 0 to 600, the tip goes to x = 100 + (800 - 330) / 2
    // = 335 and y = 600 * 2 / 3 = 400.
    int x = rc.left + (rc.right - rc.left - 330) / 2;
    int y = rc.top + (rc.bottom - rc.top) * 2 / 3;
    // Raised above the owner when a tip starts (else an owner activated after the tip was created
    // would cover it); the following moves keep the z-order.
    UINT flags = SWP_NOACTIVATE | SWP_SHOWWINDOW | (raise ? 0 : SWP_NOZORDER);
    SetWindowPos(GetHWND(), HWND_TOP, x, y, 300, 40, flags);
}

void CMessageTip::ShowTip(HWND owner, const std::string& text) {
    ::KillTimer(GetHWND(), kTickTimer);
    owner_ = owner;
    ticks_ = 0;
    text_ = text;
    if (ui::CControlUI* title = FindControl("title")) title->SetText(text);
    // The rectangle is far larger than the 300 by 40 window, so the whole client area is repainted
    // with the new text.
    InvalidateRect(RECT{0, 0, 10000, 10000});
    ::SetTimer(GetHWND(), kTickTimer, 10, nullptr);
    Place(true);
}

void CMessageTip::HideTip() {
    ::KillTimer(GetHWND(), kTickTimer);
    ticks_ = 0;
    ::ShowWindow(GetHWND(), SW_HIDE);
    text_.clear();
    if (ui::CControlUI* title = FindControl("title")) title->SetText(std::string());
}

LRESULT CMessageTip::HandleMessage(UINT message, WPARAM wParam, LPARAM, bool& handled) {
    handled = false;
    if (message == WM_MOUSEACTIVATE) {
        handled = true;
        return MA_NOACTIVATE;
    }
    if (message == WM_TIMER && wParam == kTickTimer) {
        handled = true;
        Place(false);  // follows a moving owner
        ::InvalidateRect(GetHWND(), nullptr, FALSE);
        if (++ticks_ >= kTicksShown) HideTip();
    }
    return 0;
}

void ShowMessageTip(HWND owner, const std::string& text) {
    if (CMessageTip* tip = CMessageTip::Instance()) tip->ShowTip(owner, text);
}

void HideMessageTip() {
    if (CMessageTip* tip = CMessageTip::Instance(false)) tip->HideTip();
}

void DeleteMessageTip() {
    CMessageTip::Destroy();
}
