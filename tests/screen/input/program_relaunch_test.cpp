// The running program relaunched as the parent client does it: a fresh launch object sent to the
// window as WM_COPYDATA, into each window mode and into preview; and a restart that the window
// asked for itself (message 8334), answered with a launch object, which keeps the window's mode
// and its running recording. What the window shows and what the parent receives are checked.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "running_program.h"
#include "window_pixels.h"

using namespace input_test;
using test_support::Keys;
using test_support::MouseClickAt;
using test_support::RunningProgram;
using test_support::WaitForPhoneVideoAndControl;
using test_support::WaitUntil;

namespace {

bool SendLaunchObject(HWND screen, const std::string& text) {
    COPYDATASTRUCT block{0, static_cast<DWORD>(text.size()), const_cast<char*>(text.data())};
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(screen, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block), SMTO_ABORTIFHUNG,
                               5000, &result) != 0;
}

LONG HeightOf(HWND hwnd) {
    RECT rc{};
    GetWindowRect(hwnd, &rc);
    return rc.bottom - rc.top;
}

std::vector<unsigned> ParentMessagesFrom(size_t from) {
    std::vector<unsigned> numbers;
    const std::vector<spine_test::ParentMessage> all = Parent().Messages();
    for (size_t i = from; i < all.size(); ++i) numbers.push_back(all[i].message);
    return numbers;
}

bool Contains(const std::vector<unsigned>& numbers, unsigned number) {
    for (unsigned n : numbers) {
        if (n == number) return true;
    }
    return false;
}

// The bottom strip of the window, where the recording bar lies in the recording modes.
Pixels BarStrip(HWND screen) {
    Pixels all = CaptureClient(screen);
    Pixels strip;
    const int rows = 26;
    if (all.height < rows + 2) return strip;
    strip.width = all.width;
    strip.height = rows;
    const size_t first = static_cast<size_t>(all.height - rows - 2) * all.width;
    strip.data.assign(all.data.begin() + static_cast<long>(first),
                      all.data.begin() + static_cast<long>(first + static_cast<size_t>(rows) * all.width));
    return strip;
}

// The recording clock ticks: the bar's picture changes within a little more than a second.
bool BarClockTicks(HWND screen) {
    SetForegroundWindow(screen);
    const Pixels before = BarStrip(screen);
    return WaitUntil([&] { return before.width > 0 && MeanDifference(before, BarStrip(screen)) > 0.0; },
                     2500);
}

}  // namespace

TEST(ProgramRelaunch, TheParentRelaunchesTheRunningWindowIntoEachMode) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> overrides;
        bool bar;            // the recording bar takes 30 pixels from the video
        bool previewShown;   // the still picture instead of the video
        bool touches;        // a click on the picture reaches the phone
        bool playbackClose;  // closing tells the parent that the playback ended (8345)
    };
    const Case cases[] = {
        {"recording", {{"nVideoMode", "1"}}, true, false, true, false},
        {"playback", {{"nVideoMode", "2"}, {"nRecodeTime", "30"}}, true, false, false, true},
        {"macro", {{"nVideoMode", "3"}}, false, false, false, false},
        {"preview", {{"nPngMode", "1"}}, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunningProgram program(std::string("relaunch-") + c.name);
        ASSERT_TRUE(program.Ready());
        ASSERT_TRUE(WaitForPhoneVideoAndControl());
        Sleep(1500);
        const LONG videoHeight = HeightOf(program.Child());
        const LONG windowHeight = HeightOf(program.Screen());
        // The parent sends a fresh object for another phone order in the new mode.
        std::map<std::string, std::string> fresh = c.overrides;
        fresh["nOrderID"] = "123457";
        ASSERT_TRUE(SendLaunchObject(program.Screen(), PhoneLaunch(fresh)));
        // The old video stops, and after the pause the new mode starts on the same phone, whose
        // control channel then serves the new order.
        ASSERT_TRUE(WaitUntil([] { return Phone().StateNumber("orderId") == 123457; }, 10000));
        if (c.previewShown) {
            EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(program.Child()); }, 8000))
                << "the video gives way to the still picture";
        } else {
            // The bar's 30 pixels lie between the video and the window's bottom edge (the window
            // itself may grow by them at the phone's next orientation notice, as at a start in
            // that mode).
            const LONG margin = windowHeight - videoHeight;
            auto marginNow = [&] { return HeightOf(program.Screen()) - HeightOf(program.Child()); };
            EXPECT_TRUE(WaitUntil([&] { return marginNow() == margin + (c.bar ? 30 : 0); }, 8000))
                << marginNow() << " instead of " << margin << (c.bar ? " + 30" : "");
            EXPECT_TRUE(IsWindowVisible(program.Child()));
        }
        const LONG grown = HeightOf(program.Screen()) - windowHeight;
        EXPECT_TRUE(grown == 0 || (c.bar && grown == 30)) << "the window keeps its size: " << grown;
        if (!c.previewShown) {
            ASSERT_TRUE(WaitUntil([] { return Phone().StateNumber("videoClients") > 0; }, 10000));
            Sleep(1500);  // the connection callback and the new connection's first pictures
            const unsigned long long since = Phone().LastCall();
            SetForegroundWindow(program.Screen());
            MouseClickAt(program.ChildCentre());
            std::string text;
            EXPECT_EQ(Phone().WaitCall("OnTouchEvent", since, &text, c.touches ? 5000 : 1500), c.touches)
                << text;
            if (c.touches) {
                EXPECT_NE(text.find("123457"), std::string::npos)
                    << "the touch carries the new order: " << text;
            }
        }

        const size_t from = Parent().Messages().size();
        EXPECT_EQ(program.Close(), 0u);
        const std::vector<unsigned> got = ParentMessagesFrom(from);
        EXPECT_TRUE(Contains(got, 8328u)) << "the close notice";
        EXPECT_EQ(Contains(got, 8345u), c.playbackClose) << "the playback's end";
        const std::string log = program.LogText();
        EXPECT_NE(log.find(PhoneLaunch(fresh)), std::string::npos) << "the relaunch's object is in the log";
    }
}

TEST(ProgramRelaunch, ARestartTheWindowAskedForKeepsItsModeAndTheRunningRecording) {
    RunningProgram program("relaunch-asked", {{"nVideoMode", "1"}});
    ASSERT_TRUE(program.Ready());
    ASSERT_TRUE(WaitForPhoneVideoAndControl());
    Sleep(1500);
    const LONG videoHeight = HeightOf(program.Child());
    SetForegroundWindow(program.Screen());
    Keys({VK_F4});  // recording starts: the bar's clock runs
    ASSERT_TRUE(BarClockTicks(program.Screen()));

    // The video is cut (as the idle prompt does); the user presses the retry button, and the
    // window asks the parent for a restart.
    const size_t from = Parent().Messages().size();
    PostMessageA(program.Screen(), 3146, 0, 0);
    ASSERT_TRUE(WaitUntil([] { return Phone().StateNumber("videoClients") == 0; }, 5000));
    Sleep(300);
    POINT retry = program.ChildCentre();
    retry.y += 47;
    SetForegroundWindow(program.Screen());
    MouseClickAt(retry);
    ASSERT_TRUE(WaitUntil([&] { return Contains(ParentMessagesFrom(from), 8334u); }, 5000))
        << "the window asks for a restart";
    const std::vector<spine_test::ParentMessage> all = Parent().Messages();
    for (size_t i = from; i < all.size(); ++i) {
        if (all[i].message != 8334u) continue;
        EXPECT_EQ(all[i].wParam, 7u);
        EXPECT_EQ(all[i].lParam, 123456);
    }

    // The parent answers with its launch object, here one in the normal mode with the preview:
    // the window keeps its own mode, preview state and running recording.
    ASSERT_TRUE(SendLaunchObject(program.Screen(), PhoneLaunch({{"nVideoMode", "0"}, {"nPngMode", "1"}})));
    ASSERT_TRUE(WaitUntil([] { return Phone().StateNumber("videoClients") > 0; }, 10000));
    Sleep(2500);  // past the relaunch's pause
    EXPECT_TRUE(IsWindowVisible(program.Child())) << "no preview: the window's own choice holds";
    EXPECT_EQ(HeightOf(program.Child()), videoHeight) << "the recording bar is still there";
    EXPECT_TRUE(BarClockTicks(program.Screen())) << "the recording goes on";

    EXPECT_EQ(program.Close(), 0u);
}
