// A screen window in the test process pointed at the simulated phone, with the controller's
// queue and the parent client stand-in of the run.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "message_pump.h"
#include "phone_window.h"
#include "app/msg_queue.h"
#include "phone_process.h"
#include "process_support.h"
#include "screen/screen_dlg.h"
#include "video/video_surface.h"

namespace video_test {

PhoneProcess& Phone();
spine_test::ParentStandin& Parent();

using test_support::PhoneLaunch;
using test_support::Pump;
using test_support::PumpUntil;
using test_support::TipText;

class VideoWindow : public test_support::PhoneWindow {
public:
    // Creates and shows the window; `start` starts the video (or the preview) as the program does.
    explicit VideoWindow(const std::string& launchText, bool start = true) : PhoneWindow(launchText, start) {}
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

// The phone's newest call number, and whether `fn` was called after `since`.
unsigned long long PhoneLastCall();
bool PhoneCalledSince(const std::string& fn, unsigned long long since, DWORD waitMs);

// Saves what a window shows into TEST_OUTPUT_DIR as video_<name>.png.
void SaveShot(HWND window, const std::string& name);

}  // namespace video_test
