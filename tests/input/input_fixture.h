// A screen window in the test process pointed at the simulated phone, with the controller's
// queue and the parent client stand-in of the run; helpers to read what the parent received.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "message_pump.h"
#include "app/msg_queue.h"
#include "phone_process.h"
#include "process_support.h"
#include "screen/screen_dlg.h"

namespace input_test {

PhoneProcess& Phone();
spine_test::ParentStandin& Parent();

// The launch object of a window on the phone of the run; `overrides` as spine_test::LaunchJson.
std::string PhoneLaunch(std::map<std::string, std::string> overrides = {});

using test_support::Pump;
using test_support::PumpUntil;

class InputWindow : public IParentLinkOwner {
public:
    // Creates and shows the window; `start` starts the video as the program does.
    explicit InputWindow(const std::string& launchText, bool start = false);
    ~InputWindow() override;

    CScreenDlg& Dlg() { return *dlg_; }
    HWND Hwnd() { return dlg_->GetHWND(); }
    HWND Child();
    // The drawn picture inside the child window (false while none).
    bool PictureRect(RECT* rect);
    bool WaitForPictures(DWORD ms = 15000);
    bool WaitForConnection(DWORD ms = 10000);

    HWND ControllerWindow() const override { return nullptr; }
    void CurrentIds(int& nWinID, int& nOrderID) const override;

private:
    std::string launchText_;
    std::unique_ptr<CMsgQueue> queue_;
    std::unique_ptr<CScreenDlg> dlg_;
};

// Texts of the WM_COPYDATA 3000 blocks the parent received after its first `from` messages.
std::vector<std::string> InputEventsFrom(size_t from);
size_t ParentCount();
// Pumps until the parent holds at least `count` input events after `from`.
bool WaitForInputEvents(size_t from, size_t count, DWORD ms = 3000);

// The tip text shown ("" when none).
std::string TipText();

// Puts CF_TEXT on the clipboard: `bytes` and a zero byte in a block of exactly that size.
bool PutClipboard(const std::string& bytes);
std::string ReadClipboard();

// GBK bytes of a UTF-8 text (the program's narrow literals are GBK).
std::string Gbk(const std::string& utf8);

}  // namespace input_test
