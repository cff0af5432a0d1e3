// A screen window in the test process whose queue reaches the parent client stand-in of the run,
// driving a recording store over a scratch Documents folder with a hand-driven clock; and helpers
// that answer the program's boxes from inside their modal loops.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "message_pump.h"
#include "app/msg_queue.h"
#include "process_support.h"
#include "recording_test_support.h"
#include "recording/recording_bar.h"
#include "screen/screen_dlg.h"

namespace window_test {

spine_test::ParentStandin& Parent();

using test_support::Pump;
using test_support::PumpUntil;

class Window : public IParentLinkOwner {
public:
    // `overrides` as spine_test::LaunchJson. `store` (borrowed, may be null) is the recording
    // store the window drives.
    explicit Window(const std::map<std::string, std::string>& overrides = {}, CRecodeStore* store = nullptr);
    ~Window() override;

    CScreenDlg& Dlg() { return *dlg_; }
    HWND Hwnd() { return dlg_->GetHWND(); }
    ui::CControlUI* Control(const char* name);
    bool Visible(const char* name);
    std::string Text(const char* name);
    bool Selected(const char* name);
    // A completed mouse click on the control, as the toolkit reports it ("click", and for an
    // option the flip of its selection with "selectchanged").
    void Click(const char* name);
    int WindowHeight();

    HWND ControllerWindow() const override { return nullptr; }
    void CurrentIds(int& nWinID, int& nOrderID) const override;

private:
    std::unique_ptr<CMsgQueue> queue_;
    std::unique_ptr<CScreenDlg> dlg_;
};

// Parent messages logged from index `from` on.
std::vector<spine_test::ParentMessage> ParentMessagesFrom(size_t from);
size_t ParentCount();
// Waits until at least `count` messages arrived after `from` and returns those.
std::vector<spine_test::ParentMessage> WaitParentMessages(size_t from, size_t count, DWORD ms = 3000);

// Lines the statistics program logged from byte `from` of its log on ("<code> <order> <user>"
// without the program's path); StatLogSize() marks the start.
size_t StatLogSize();
std::vector<std::string> StatCodesFrom(size_t from);
// Waits until `code` appears after `from`.
bool WaitStatCode(size_t from, const std::string& code, DWORD ms = 5000);

// Answers the next box of class "MessageBoxOKWnd" that this thread shows, from inside its modal
// loop: clicks the control named `button` ("continue" or "exit") and records the box's text.
class BoxAnswer {
public:
    explicit BoxAnswer(const char* button);
    ~BoxAnswer();
    // The text of the box answered, or "" when none came.
    std::string Text() const;
    bool Answered() const;
};

// The visible top-level window of this thread with that class, or nullptr.
HWND FindThreadWindow(const char* className);
// The naming dialog's skinned window (nullptr when none is open).
ui::CSkinWindow* NamingDialog();

}  // namespace window_test
