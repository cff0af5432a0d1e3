// Mouse and keyboard input of a toolkit window: hit testing, hot and pushed controls, focus,
// control timers and tooltips.
#include <windows.h>
#include <commctrl.h>

#include "ui/code_page.h"
#include "ui/skin_window.h"
#include "ui/text.h"

namespace ui {
namespace {

// Client coordinates are the signed low and high 16-bit halves of lParam. The short casts keep
// negative values, which arrive while the mouse is captured and dragged left of or above the
// window.
POINT PointOf(LPARAM lParam) {
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

}  // namespace

// Builds one event for the control and hands it to that control's DoEvent. A null control is
// ignored, so callers can pass a FindControlAt result without checking it.
void CSkinWindow::DispatchEvent(CControlUI* control, EventType type, POINT pt, WPARAM wParam, LPARAM lParam) {
    if (!control) return;
    TEventUI event;
    event.type = type;
    event.sender = control;
    event.ptMouse = pt;
    event.wParam = wParam;
    event.lParam = lParam;
    control->DoEvent(event);
}

// The old hot control gets MouseLeave before the new one gets MouseEnter, both with the same
// point. A tooltip that belongs to any other control is hidden, so a tip never outlives its
// control's hot state.
void CSkinWindow::SetHot(CControlUI* control, POINT pt) {
    if (control == hot_) return;
    CControlUI* old = hot_;
    hot_ = control;
    if (old) DispatchEvent(old, EventType::MouseLeave, pt);
    if (hot_) DispatchEvent(hot_, EventType::MouseEnter, pt);
    if (tooltipControl_ && tooltipControl_ != hot_) {
        tooltipControl_ = nullptr;
        UpdateToolTip(false);
    }
}

// Shows or hides the one tracking tooltip, tool id 1 of this window. It hides when asked to, when
// there is no tooltip control, or when the text is empty. On the first show the tooltip window is
// created and the tool added to it once.
void CSkinWindow::UpdateToolTip(bool show) {
    if (!hwnd_) return;
    if (!show || !tooltipControl_ || tooltipControl_->GetToolTip().empty()) {
        if (tooltip_) {
            TTTOOLINFOW info{};
            info.cbSize = sizeof(info);
            info.hwnd = hwnd_;
            info.uId = 1;
            SendMessageW(tooltip_, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
        }
        return;
    }
    // The control's tooltip text is ANSI and is converted to UTF-16 for the wide tooltip messages.
    std::wstring text = code_page::AnsiToWide(tooltipControl_->GetToolTip());
    TTTOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    info.hwnd = hwnd_;
    info.uId = 1;
    info.lpszText = &text[0];
    if (!tooltip_) {
        tooltip_ = CreateWindowExW(
            WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (!tooltip_) return;
        SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 400);
    }
    SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    POINT cursor;
    GetCursorPos(&cursor);
    // The tip is placed in screen coordinates 12 pixels right of and 20 below the cursor; a cursor
    // at (100, 50) puts it at (112, 70).
    SendMessageW(tooltip_, TTM_TRACKPOSITION, 0, MAKELPARAM(cursor.x + 12, cursor.y + 20));
    SendMessageW(tooltip_, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
}

// Returns true when the toolkit consumed the message, and false to let default handling run;
// *result is 0 in every case.
bool CSkinWindow::HandleInput(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    *result = 0;
    switch (message) {
        case WM_MOUSEMOVE: {
            POINT pt = PointOf(lParam);
            // Leave and hover notifications each fire once. Both handlers reset trackingMouse_, so
            // the next move re-arms tracking, with hover after 500 ms of rest.
            if (!trackingMouse_) {
                TRACKMOUSEEVENT track{};
                track.cbSize = sizeof(track);
                track.dwFlags = TME_LEAVE | TME_HOVER;
                track.hwndTrack = hwnd_;
                track.dwHoverTime = 500;
                trackingMouse_ = TrackMouseEvent(&track) != FALSE;
            }
            CControlUI* control = FindControlAt(pt);
            // While a button is held, moves go only to the pushed control and the hot control is
            // frozen, so a drag does not light up other controls.
            if (pushed_) {
                DispatchEvent(pushed_, EventType::MouseMove, pt, wParam);
            } else {
                SetHot(control, pt);
                if (hot_) DispatchEvent(hot_, EventType::MouseMove, pt, wParam);
            }
            return true;
        }
        case WM_MOUSELEAVE: {
            trackingMouse_ = false;
            tooltipControl_ = nullptr;
            UpdateToolTip(false);
            // With a button held, the pushed control stays hot until the button-up finds the
            // control under the cursor again.
            if (!pushed_) SetHot(nullptr, POINT{-1, -1});
            return true;
        }
        case WM_MOUSEHOVER: {
            trackingMouse_ = false;
            // A hover tip is shown only for a hot control with text and only while no button is
            // held.
            if (hot_ && !hot_->GetToolTip().empty() && !pushed_) {
                tooltipControl_ = hot_;
                UpdateToolTip(true);
            }
            return true;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            POINT pt = PointOf(lParam);
            // Any click hides a showing tooltip first.
            tooltipControl_ = nullptr;
            UpdateToolTip(false);
            CControlUI* control = FindControlAt(pt);
            // A click on an area with no control neither captures the mouse nor changes focus.
            if (!control) return true;
            SetHot(control, pt);
            pushed_ = control;
            // Capture keeps mouse messages coming to this window while the button is held outside
            // it, up to the button-up.
            SetCapture(hwnd_);
            // Focus moves to the clicked control only if it is focusable; a click on any other
            // control clears the focus.
            SetFocusControl(control->IsFocusable() ? control : nullptr);
            DispatchEvent(control, message == WM_LBUTTONDOWN ? EventType::ButtonDown : EventType::DblClick,
                          pt, wParam);
            return true;
        }
        case WM_LBUTTONUP: {
            POINT pt = PointOf(lParam);
            CControlUI* control = pushed_;
            // pushed_ is cleared before ReleaseCapture, because releasing sends WM_CAPTURECHANGED.
            // With pushed_ already null, that handler does not send a second ButtonUp at the
            // off-screen point.
            pushed_ = nullptr;
            if (GetCapture() == hwnd_) ReleaseCapture();
            if (control) DispatchEvent(control, EventType::ButtonUp, pt, wParam);
            // The hot control may have changed while the button was held.
            if (hwnd_) SetHot(FindControlAt(pt), pt);
            return true;
        }
        case WM_RBUTTONDOWN: {
            POINT pt = PointOf(lParam);
            CControlUI* control = FindControlAt(pt);
            if (control) DispatchEvent(control, EventType::RButtonDown, pt, wParam);
            return true;
        }
        case WM_CAPTURECHANGED:
        case WM_CANCELMODE:
            // For WM_CAPTURECHANGED, lParam is the window that takes the capture. WM_CANCELMODE
            // carries 0, so it always resets a pushed control. Returning false lets default
            // processing still run.
            if (pushed_ && reinterpret_cast<HWND>(lParam) != hwnd_) {
                CControlUI* control = pushed_;
                pushed_ = nullptr;
                // Release outside of any control: the button resets without a click.
                DispatchEvent(control, EventType::ButtonUp, POINT{-10000, -10000});
            }
            return false;
        case WM_MOUSEWHEEL: {
            POINT pt = PointOf(lParam);
            // Wheel positions arrive in screen coordinates and are converted before hit testing.
            ScreenToClient(hwnd_, &pt);
            CControlUI* control = FindControlAt(pt);
            if (!control) return true;
            int delta = GET_WHEEL_DELTA_WPARAM(wParam);
            // Only the direction is passed on: a positive delta becomes SB_LINEUP, and zero or
            // negative becomes SB_LINEDOWN.
            DispatchEvent(control, EventType::ScrollWheel, pt, delta > 0 ? SB_LINEUP : SB_LINEDOWN);
            return true;
        }
        case WM_KEYDOWN:
            // Keys go only to the focused control; without one, the message gets default handling.
            if (focus_) {
                DispatchEvent(focus_, EventType::KeyDown, POINT{0, 0}, wParam, lParam);
                return true;
            }
            return false;
        case WM_CHAR:
            if (focus_) {
                DispatchEvent(focus_, EventType::Char, POINT{0, 0}, wParam, lParam);
                return true;
            }
            return false;
        case WM_TIMER: {
            // timers_ is keyed by the native timer id, and the control receives its own timer id
            // in wParam. Unknown ids fall through to default handling.
            auto it = timers_.find(wParam);
            if (it == timers_.end()) return false;
            DispatchEvent(it->second.control, EventType::Timer, POINT{0, 0}, it->second.id);
            return true;
        }
        case WM_KILLFOCUS:
            // The keyboard focus went elsewhere; a focused toolkit control keeps its state only
            // when the focus moved to one of this window's own native children.
            return false;
        default:
            return false;
    }
}

// Applies to key-down messages of any window whose root ancestor is a toolkit window, native
// children included. True means the message was consumed and should not be dispatched.
bool CSkinWindow::PreTranslateMessage(const MSG* msg) {
    if (!msg || msg->message != WM_KEYDOWN) return false;
    HWND top = GetAncestor(msg->hwnd, GA_ROOT);
    CSkinWindow* window = FromHandle(top);
    if (!window) return false;
    if (msg->wParam == VK_ESCAPE && window->IsModal()) {
        // Escape leaves a modal dialog like its close button.
        window->Close(IDCANCEL);
        return true;
    }
    return false;
}

}  // namespace ui
