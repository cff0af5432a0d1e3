// A screen window in the test process pointed at the simulated phone, with the controller's
// queue and the parent client stand-in of the run.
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
#include "video/vedio_ui.h"

namespace video_test {

PhoneProcess& Phone();
spine_test::ParentStandin& Parent();

// The launch object of a window on the phone of the run; `overrides` as spine_test::LaunchJson.
std::string PhoneLaunch(std::map<std::string, std::string> overrides = {});

using test_support::Pump;
using test_support::PumpUntil;

class VideoWindow : public IParentLinkOwner {
public:
    // Creates and shows the window; `start` starts the video (or the preview) as the program does.
    explicit VideoWindow(const std::string& launchText, bool start = true);
    ~VideoWindow() override;

    CScreenDlg& Dlg() { return *dlg_; }
    CVedioUI& Surface() { return *dlg_->Surface(); }
    HWND Child() { return Surface().GetChildWindow(); }
    const std::string& LaunchText() const { return launchText_; }
    // Waits until the player draws pictures into the child window.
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

// Parent messages logged after the first `from` ones.
std::vector<spine_test::ParentMessage> ParentMessagesFrom(size_t from);
// Waits for a parent message matching `match` among those after `from`.
template <class F>
bool WaitForParentMessage(size_t from, F match, DWORD ms, spine_test::ParentMessage* found = nullptr) {
    const DWORD start = GetTickCount();
    do {
        for (const spine_test::ParentMessage& m : ParentMessagesFrom(from)) {
            if (match(m)) {
                if (found) *found = m;
                return true;
            }
        }
        Pump(20);
    } while (GetTickCount() - start < ms);
    return false;
}

// The tip text shown by the window ("" when none).
std::string TipText();
// The phone's newest call number, and whether `fn` was called after `since`.
unsigned long long PhoneLastCall();
bool PhoneCalledSince(const std::string& fn, unsigned long long since, DWORD waitMs);

// Saves what a window shows into TEST_OUTPUT_DIR as video_<name>.png.
void SaveShot(HWND window, const std::string& name);

}  // namespace video_test
