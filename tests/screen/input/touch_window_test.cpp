// Touches on the video picture of a window playing the simulated phone: the exact texts at the
// parent while sync runs, the media library (and so the phone) otherwise, and the refusal of the
// playback and macro modes.
#include <gtest/gtest.h>

#include <windows.h>

#include <imm.h>

#include <atomic>
#include <cstdlib>
#include <functional>

#include "input_fixture.h"
#include "screen/touch_input.h"
#include "ui/control.h"

using namespace input_test;

namespace {

// This is a clock the test moves by hand. SetTouchTickSource makes the drag filter read it, so the
// 10 ms rule does not depend on real time.
std::atomic<uint32_t> g_fakeTick{100000};
uint32_t FakeTick() {
    return g_fakeTick.load();
}

// Mouse messages carry client coordinates in lParam, with x in the low word and y in the high
// word.
LPARAM Point(int x, int y) {
    return MAKELPARAM(x, y);
}

// Builds the expected press text with x and y spliced in. Called with empty strings, it still
// gives the fixed head up to "x":.
std::string Press(const char* x, const char* y) {
    return std::string(
               R"({"szFun":"FunOnTouchEvent","nOrderID":123456,"jsonData":{"count":1,"status":0,"type":0,"points":[{"id":0,"x":)") +
           x + R"(,"y":)" + y + "}]}}";
}

TEST(TouchWindow, ClickDragAndReleaseReachTheParentWhileSyncRuns) {
    // With nShowMult 2, as in the group sync tests, touches are read back as the parent's input
    // events.
    InputWindow window(PhoneLaunch({{"nShowMult", "2"}}), true);
    ASSERT_TRUE(window.WaitForPictures());
    RECT picture;
    ASSERT_TRUE(window.PictureRect(&picture));
    const int cx = (picture.left + picture.right) / 2, cy = (picture.top + picture.bottom) / 2;

    // The fake clock is installed before the first button, so every move is timed by FakeTick. The
    // clock stands still through the first moves, so only distance decides those.
    SetTouchTickSource(&FakeTick);
    const HWND child = window.Child();
    const size_t from = ParentCount();
    SendMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, Point(cx, cy));
    SendMessageA(child, WM_MOUSEMOVE, MK_LBUTTON, Point(cx, cy));      // marks the drag's start
    SendMessageA(child, WM_MOUSEMOVE, MK_LBUTTON, Point(cx + 4, cy));  // 4 px: nothing
    SendMessageA(child, WM_MOUSEMOVE, MK_LBUTTON, Point(cx + 5, cy));  // sent
    g_fakeTick += 5;
    SendMessageA(child, WM_MOUSEMOVE, MK_LBUTTON, Point(cx + 10, cy));  // 5 ms later: nothing
    g_fakeTick += 10;
    SendMessageA(child, WM_MOUSEMOVE, MK_LBUTTON, Point(cx + 10, cy + 5));  // sent
    SendMessageA(child, WM_MOUSEMOVE, 0, Point(cx + 40, cy + 40));          // no button: nothing
    SendMessageA(child, WM_LBUTTONUP, 0, Point(cx + 40, cy + 40));
    // The clock is removed before any ASSERT, because a failing ASSERT returns from the test and
    // would leave the fake clock in place for the tests that follow.
    SetTouchTickSource(nullptr);
    // Four events are expected: the press, the moves to cx + 5 and to cx + 10, cy + 5, and the
    // release.
    ASSERT_TRUE(WaitForInputEvents(from, 4));
    // A short pump after the wait lets any stray fifth event arrive before the count is checked.
    Pump(200);
    const std::vector<std::string> got = InputEventsFrom(from);
    ASSERT_EQ(got.size(), 4u);
    // The centre of the picture is the centre of the phone, within a pixel's share.
    const std::string pressHead = Press("", "").substr(0, Press("", "").find(R"("x":)") + 4);
    // pressHead ends just after "x":, so the number that follows it is the mapped x.
    ASSERT_EQ(got[0].compare(0, pressHead.size(), pressHead), 0) << got[0];
    const double x = atof(got[0].c_str() + pressHead.size());
    const double y = atof(got[0].c_str() + got[0].find(R"("y":)") + 4);
    EXPECT_NEAR(x, 0.5, 0.003) << got[0];
    EXPECT_NEAR(y, 0.5, 0.003) << got[0];
    // The first move starts at the press.
    const std::string pressPoint =
        got[0].substr(pressHead.size() - 4, got[0].find("}]") - pressHead.size() + 4);
    // pressPoint begins 4 characters back, at "x":, and ends at the "}]" that closes the points,
    // so it holds the press's x and y. The first move must repeat them as id 0 before its new
    // point, id 1.
    const std::string moveHead =
        R"({"szFun":"FunOnTouchEvent","nOrderID":123456,"jsonData":{"count":2,"status":2,"type":0,"points":[{"id":0,)" +
        pressPoint + R"(},{"id":1,)";
    EXPECT_EQ(got[1].compare(0, moveHead.size(), moveHead), 0) << got[1] << "\n" << moveHead;
    EXPECT_NE(got[2].find(R"("status":2)"), std::string::npos) << got[2];
    EXPECT_NE(got[3].find(R"({"count":1,"status":1,"type":0,"points":[{"id":0,)"), std::string::npos)
        << got[3];
    // The release carries the last point sent (the second move's new point).
    const std::string lastPoint = got[2].substr(got[2].find(R"({"id":1,)") + 8);
    // Everything after the second move's id 1, closing brackets included, must equal everything
    // after the release's id 0.
    EXPECT_EQ(got[3].substr(got[3].find(R"({"id":0,)") + 8), lastPoint);
}

// WM_MOUSELEAVE while the button is down ends the touch with a release (status 1). The button
// coming up afterwards adds nothing, so exactly two events arrive.
TEST(TouchWindow, PointerLeavingEndsTheTouch) {
    InputWindow window(PhoneLaunch({{"nShowMult", "2"}}), true);
    ASSERT_TRUE(window.WaitForPictures());
    RECT picture;
    ASSERT_TRUE(window.PictureRect(&picture));
    const size_t from = ParentCount();
    SendMessageA(window.Child(), WM_LBUTTONDOWN, MK_LBUTTON, Point(picture.left + 10, picture.top + 10));
    SendMessageA(window.Child(), WM_MOUSELEAVE, 0, 0);
    SendMessageA(window.Child(), WM_LBUTTONUP, 0, Point(picture.left + 10, picture.top + 10));
    ASSERT_TRUE(WaitForInputEvents(from, 2));
    Pump(200);
    const std::vector<std::string> got = InputEventsFrom(from);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[1].find(R"("status":1)"), std::string::npos);
}

// Without nShowMult 2 the parent gets no input events. The touch is checked at the phone instead,
// both as a call and as a stroke it counted.
TEST(TouchWindow, WithoutSyncTheTouchGoesToThePhoneOnly) {
    InputWindow window(PhoneLaunch(), true);
    ASSERT_TRUE(window.WaitForPictures());
    ASSERT_TRUE(window.WaitForConnection());
    RECT picture;
    ASSERT_TRUE(window.PictureRect(&picture));
    const double strokes = Phone().StateNumber("strokes");
    const unsigned long long since = Phone().LastCall();
    const size_t from = ParentCount();
    const LPARAM at = Point((picture.left + picture.right) / 2, (picture.top + picture.bottom) / 2);
    SendMessageA(window.Child(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(window.Child(), WM_LBUTTONUP, 0, at);
    std::string text;
    ASSERT_TRUE(Phone().WaitCall("OnTouchEvent", since, &text));
    EXPECT_NE(text.find(R"("status":0)"), std::string::npos) << text;
    ASSERT_TRUE(PumpUntil([&] { return Phone().StateNumber("strokes") > strokes; }, 3000));
    EXPECT_TRUE(InputEventsFrom(from).empty());
}

// Modes 2 and 3 show their tip on the press itself, and the tip is compared after Gbk conversion.
// Neither the press nor the release reaches the parent.
TEST(TouchWindow, PlaybackAndMacroModesRefuseTouchesWithTheirTips) {
    const struct {
        const char* mode;
        const char* tip;
    } modes[] = {{"2", u8"正在播放操作中，无法操作"}, {"3", u8"查看宏方案模式下，无法操作"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        InputWindow window(PhoneLaunch({{"nShowMult", "2"}, {"nVideoMode", m.mode}}), true);
        ASSERT_TRUE(window.WaitForPictures());
        RECT picture;
        ASSERT_TRUE(window.PictureRect(&picture));
        const size_t from = ParentCount();
        const LPARAM at = Point(picture.left + 20, picture.top + 20);
        SendMessageA(window.Child(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        EXPECT_EQ(TipText(), Gbk(m.tip));
        SendMessageA(window.Child(), WM_LBUTTONUP, 0, at);
        Pump(300);
        EXPECT_TRUE(InputEventsFrom(from).empty());
    }
}

}  // namespace

// Each input is checked alone: the activity time is set to 0 and must be above 0 afterwards. The
// inputs run in order, so the drag finds the press still down and the release ends that drag.
TEST(TouchWindow, EveryKindOfInputRefreshesTheActivityTime) {
    // Touches, keys, characters, the input method's text and the phone keys: each keeps the idle
    // prompt away. (The tool buttons are checked with their usage codes.)
    InputWindow window(PhoneLaunch({{"nShowMult", "2"}}), true);
    ASSERT_TRUE(window.WaitForPictures());
    RECT picture;
    ASSERT_TRUE(window.PictureRect(&picture));
    const int cx = (picture.left + picture.right) / 2, cy = (picture.top + picture.bottom) / 2;
    const HWND hwnd = window.Hwnd();
    // Builds the click notification the dialog would get from the button and hands it to Notify
    // directly.
    auto clickButton = [&](const char* name) {
        ui::CControlUI* button = window.Dlg().FindControl(name);
        ASSERT_NE(button, nullptr) << name;
        ui::TNotifyUI msg;
        msg.type = "click";
        msg.sender = button;
        window.Dlg().Notify(msg);
    };
    const struct {
        const char* name;
        std::function<void()> give;
    } inputs[] = {
        {"press", [&] { SendMessageA(window.Child(), WM_LBUTTONDOWN, MK_LBUTTON, Point(cx, cy)); }},
        {"drag",
         [&] {
             // The first move marks where the drag starts; the next one is sent.
             SendMessageA(window.Child(), WM_MOUSEMOVE, MK_LBUTTON, Point(cx, cy));
             // Puts the second move 1000 ticks after the mark, well past the 10 ms.
             g_fakeTick += 1000;
             SendMessageA(window.Child(), WM_MOUSEMOVE, MK_LBUTTON, Point(cx + 30, cy + 30));
         }},
        {"release", [&] { SendMessageA(window.Child(), WM_LBUTTONUP, 0, Point(cx + 30, cy + 30)); }},
        {"key", [&] { SendMessageA(hwnd, WM_KEYDOWN, VK_RETURN, 0); }},
        {"character", [&] { SendMessageA(hwnd, WM_CHAR, 'a', 0); }},
        {"input method", [&] { SendMessageA(hwnd, WM_IME_COMPOSITION, 0, GCS_RESULTSTR); }},
        {"back", [&] { clickButton("returnbtn"); }},
        {"home", [&] { clickButton("homebtn"); }},
        {"recent apps", [&] { clickButton("progressbtn"); }},
        {"volume up", [&] { clickButton("volumeupbtn"); }},
        {"volume down", [&] { clickButton("volumedownbtn"); }},
    };
    SetTouchTickSource(&FakeTick);
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.name);
        g_fakeTick += 1000;  // clear of the drag filter's 10 ms
        window.Dlg().SetLastActivity(0);
        input.give();
        EXPECT_GT(window.Dlg().LastActivity(), 0);
    }
    // Restores the default tick source for the tests that follow.
    SetTouchTickSource(nullptr);
}
