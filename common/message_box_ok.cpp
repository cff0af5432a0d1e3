/*
 * Implements the modal question box. CMessageBoxOK fills its skin controls in InitWindow and
 * reshapes the buttons for the single-button form. When a countdown is set, it starts a timer
 * whose ticks rewrite the exit button's caption and close the box at zero. Clicks on continue or
 * exit set result_ and close the dialog. ShowMessageBoxOK creates the box, centres it, runs it
 * modally and returns that result. The tick period is a process-wide atomic, read when a box is
 * built.
 */
#include "common/message_box_ok.h"

#include <atomic>
#include <cstdio>

#include "common/message_box.h"
#include "common/multext_ui.h"

namespace {
std::atomic<UINT> g_tickPeriod{1000};
}  // namespace

void SetMessageBoxTickPeriod(UINT milliseconds) {
    // Zero is not taken as a period; it restores the default of 1000 ms.
    g_tickPeriod = milliseconds > 0 ? milliseconds : 1000;
}

CMessageBoxOK::CMessageBoxOK(const std::string& text, const std::string& title, bool singleButton,
                             int countdown, UINT tickPeriod)
    : text_(text),
      title_(title),
      singleButton_(singleButton),
      countdown_(countdown),
      tickPeriod_(tickPeriod) {}

ui::CControlUI* CMessageBoxOK::CreateControl(const std::string& type) {
    return CMulTextUI::CreateFor(type);
}

void CMessageBoxOK::InitWindow() {
    if (ui::CControlUI* text = FindControl("text")) text->SetText(text_);
    if (ui::CControlUI* title = FindControl("title")) title->SetText(title_);
    ui::CControlUI* exit = FindControl("exit");
    if (singleButton_) {
        if (ui::CControlUI* next = FindControl("continue")) next->SetVisible(false);
        if (exit) {
            // Centred in the 280-pixel button row.
            exit->SetFloat(true);
            exit->SetFloatPos(RECT{79, 0, 200, 37});
            exit->SetText("知道了");
        }
    }
    if (countdown_ > 0) {
        // The first step runs before the timer starts, so the full count shows at once: with
        // countdown 3 the caption reads 3 s and the counter becomes 2.
        CountdownStep();
        ::SetTimer(GetHWND(), kCountdownTimer, tickPeriod_, nullptr);
    }
}

void CMessageBoxOK::CountdownStep() {
    char caption[64];
    std::snprintf(caption, sizeof(caption), "  退出（%ds）", countdown_);
    if (ui::CControlUI* exit = FindControl("exit")) exit->SetText(caption);
    --countdown_;
}

LRESULT CMessageBoxOK::HandleMessage(UINT message, WPARAM wParam, LPARAM, bool& handled) {
    handled = false;
    if (message == WM_TIMER && wParam == kCountdownTimer) {
        handled = true;
        // With countdown 3 the captions read 3, 2 and 1 on opening and on the first two ticks. The
        // third tick finds the counter at 0, stops the timer, posts kIdleCutMessage to the owner
        // and closes with IDCANCEL.
        if (countdown_ == 0) {
            ::KillTimer(GetHWND(), kCountdownTimer);
            HWND owner = GetWindow(GetHWND(), GW_OWNER);
            if (owner) PostMessageA(owner, kIdleCutMessage, 0, 0);
            Close(IDCANCEL);
        }
        CountdownStep();
    }
    return 0;
}

void CMessageBoxOK::Notify(ui::TNotifyUI& msg) {
    if (msg.type == "click" && msg.sender) {
        const std::string& name = msg.sender->GetName();
        if (name == "continue") {
            result_ = true;
            Close(IDOK);
            return;
        }
        if (name == "exit") {
            result_ = false;
            Close(IDCANCEL);
            return;
        }
    }
    // Every notification other than these two clicks goes on to the base skin window.
    ui::CSkinWindow::Notify(msg);
}

bool ShowMessageBoxOK(HWND owner, const std::string& text, const std::string& title, bool singleButton,
                      int countdown) {
    if (!IsWindow(owner) || IsIconic(owner)) return false;
    CMessageBoxOK box(text, title, singleButton, countdown, g_tickPeriod);
    // When the skin window cannot be created, the box counts as declined.
    if (!box.Create(owner, "MessageBoxOK", WS_POPUP, WS_EX_TOOLWINDOW)) return false;
    box.CenterWindow();
    box.ShowModal();
    return box.GetResult();
}
