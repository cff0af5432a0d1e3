// A screen window in the test process pointed at the simulated phone of the run, with a queue to
// the parent client stand-in of the run, as the controller would give it.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "app/msg_queue.h"
#include "screen/screen_dlg.h"

class CVedioUI;

namespace test_support {

// The launch object of a window on the phone of the run; `overrides` as spine_test::LaunchJson.
std::string PhoneLaunch(std::map<std::string, std::string> overrides = {});

// The tip text shown ("" when none).
std::string TipText();

class PhoneWindow : public IParentLinkOwner {
public:
    // Creates and shows the window; `start` starts the video (or the preview) as the program does.
    PhoneWindow(const std::string& launchText, bool start);
    // Closes the channel and the player as a stop does, so the next window starts afresh.
    ~PhoneWindow() override;

    CScreenDlg& Dlg() { return *dlg_; }
    HWND Hwnd() { return dlg_->GetHWND(); }
    CVedioUI& Surface() { return *dlg_->Surface(); }
    HWND Child();
    // The drawn picture inside the child window (false while none).
    bool PictureRect(RECT* rect);
    const std::string& LaunchText() const { return launchText_; }
    // Waits until the player draws pictures of a known size into the child window.
    bool WaitForPictures(DWORD ms = 15000);
    // Waits for the media library's connection callback.
    bool WaitForConnection(DWORD ms = 10000);

    HWND ControllerWindow() const override { return nullptr; }
    void CurrentIds(int& nWinID, int& nOrderID) const override;

private:
    std::string launchText_;
    std::unique_ptr<CMsgQueue> queue_;
    std::unique_ptr<CScreenDlg> dlg_;
};

}  // namespace test_support
