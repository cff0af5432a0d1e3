// A screen window in the test process pointed at the simulated phone, with the controller's
// queue and the parent client stand-in of the run; helpers to read what the parent received.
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

namespace input_test {

PhoneProcess& Phone();
spine_test::ParentStandin& Parent();

using test_support::PhoneLaunch;
using test_support::Pump;
using test_support::PumpUntil;
using test_support::TipText;

class InputWindow : public test_support::PhoneWindow {
public:
    // Creates and shows the window; `start` starts the video as the program does.
    explicit InputWindow(const std::string& launchText, bool start = false)
        : PhoneWindow(launchText, start) {}
};

// Texts of the WM_COPYDATA 3000 blocks the parent received after its first `from` messages.
std::vector<std::string> InputEventsFrom(size_t from);
size_t ParentCount();
// Pumps until the parent holds at least `count` input events after `from`.
bool WaitForInputEvents(size_t from, size_t count, DWORD ms = 3000);

// Puts CF_TEXT on the clipboard: `bytes` and a zero byte in a block of exactly that size.
bool PutClipboard(const std::string& bytes);
std::string ReadClipboard();

// GBK bytes of a UTF-8 text (the program's narrow literals are GBK).
std::string Gbk(const std::string& utf8);

}  // namespace input_test
