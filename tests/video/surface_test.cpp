// The video surface in a real screen window: the phone's picture reaches the child window, a
// failed start shows the failure with the retry button, the retry asks the parent for a restart,
// the error display and the player's error reports.
#include <gtest/gtest.h>

#include "common/window_post.h"

#include "common/parent_link.h"
#include "interfaces/parent_messages.h"
#include "interfaces/player_api.h"
#include "video/media_link.h"
#include "video/surface_status.h"
#include "video/error_note.h"
#include "video_fixture.h"
#include "window_pixels.h"

using namespace video_test;

namespace {

// Copies the rectangle row by row into a new picture. Unlike LitShare it does not clip, so rc must
// lie inside p.
Pixels Crop(const Pixels& p, const RECT& rc) {
    Pixels out;
    out.width = rc.right - rc.left;
    out.height = rc.bottom - rc.top;
    for (int y = rc.top; y < rc.bottom; ++y)
        for (int x = rc.left; x < rc.right; ++x)
            out.data.push_back(p.data[static_cast<size_t>(y) * p.width + x]);
    return out;
}

// Share of pixels in the rectangle that are not (nearly) black.
double LitShare(const Pixels& p, const RECT& rc) {
    // The rectangle is clipped to the picture first, and an empty overlap returns 0 instead of
    // dividing by zero.
    size_t lit = 0, all = 0;
    for (int y = std::max(0L, rc.top); y < std::min<long>(p.height, rc.bottom); ++y) {
        for (int x = std::max(0L, rc.left); x < std::min<long>(p.width, rc.right); ++x) {
            const uint32_t c = p.data[static_cast<size_t>(y) * p.width + x];
            // A pixel counts as lit when its red, green and blue bytes sum to more than 60 of 765:
            // 0x202020 sums to 96 and is lit, 0x101010 sums to 48 and is not.
            lit += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) > 60;
            ++all;
        }
    }
    return all ? static_cast<double>(lit) / all : 0.0;
}

// Client coordinates, so the point pairs with PressChild and with CaptureClient pictures of the
// same window.
POINT ChildCentre(HWND child) {
    RECT rc;
    GetClientRect(child, &rc);
    return POINT{rc.right / 2, rc.bottom / 2};
}

// Both button messages are posted, not sent, so the 50 ms pump is what lets the child handle them
// before the caller checks the status.
void PressChild(HWND child, POINT pt) {
    PostMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    PostMessageA(child, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    Pump(50);
}

// Returns a quoted JSON string ready to override szDeviceVideoHost, naming a local port from
// UnusedPort; the failure test uses it so the start ends in ConnectFailed.
std::string UnusedHost() {
    return "\"127.0.0.1:" + std::to_string(UnusedPort()) + "\"";
}

bool IsRestartRequest(const spine_test::ParentMessage& m) {
    return m.message == parent_messages::kRestartRequest;
}

}  // namespace

TEST(VideoSurface, PhonePictureReachesTheWindowAndTheControlChannelOpens) {
    VideoWindow window(PhoneLaunch());
    // The tick count is taken after the constructor, which already starts the video, so the
    // printed time leaves out what the constructor itself took.
    const DWORD start = GetTickCount();
    ASSERT_TRUE(window.WaitForPictures()) << "the player drew nothing into the surface's child window";
    printf("[measured] first picture in the window %lu ms after the start\n", GetTickCount() - start);
    EXPECT_EQ(window.Surface().GetStatus(), Live);
    EXPECT_TRUE(window.Surface().IsPlayerOpen());
    ASSERT_TRUE(window.WaitForConnection()) << "InitControl after the open did not lead to a connection";

    // Other tests capture and press this child window, so its class and title are pinned here.
    char className[32] = {};
    GetClassNameA(window.Child(), className, sizeof(className));
    EXPECT_STREQ(className, "Button");
    char title[32] = {};
    GetWindowTextA(window.Child(), title, sizeof(title));
    EXPECT_STREQ(title, "vedio");

    Pump(300);  // a few more pictures
    RECT picture;
    ASSERT_TRUE(window.Surface().GetPictureRect(&picture));
    // Only the picture rectangle is compared, so any black area around the picture does not count
    // against the match.
    const Pixels shown = Crop(CaptureClient(window.Child()), picture);
    SaveShot(window.Child(), "live");
    const std::wstring expectedPath = OutputFolder() + L"video_live_phone.png";
    // The phone writes its own screen, scaled to the size shown in the window, into a PNG, and its
    // reply must contain "true".
    ASSERT_NE(Phone()
                  .Command("screen " + Narrow(expectedPath) + " " + std::to_string(shown.width) + " " +
                           std::to_string(shown.height))
                  .find("true"),
              std::string::npos);
    Pixels expected;
    ASSERT_TRUE(LoadPicture(expectedPath, &expected));
    const double difference = MeanDifference(shown, expected);
    printf("[measured] mean difference window/phone %.1f (0..255)\n", difference);
    EXPECT_LT(difference, 20.0) << "the window does not show the phone's screen";
    // The upside-down comparison must be at least three times worse than the upright one. A nearly
    // uniform screen matches both ways, so it fails here instead of passing unnoticed.
    EXPECT_LT(difference * 3, MeanDifference(Turn180(shown), expected)) << "the picture is not upright";

    int width = 0, height = 0;
    ASSERT_TRUE(window.Surface().GetVideoSize(&width, &height));
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
}

TEST(VideoSurface, StartVideoWhileRunningOnlyStoresHostAndFirstMessage) {
    VideoWindow window(PhoneLaunch());
    ASSERT_TRUE(window.WaitForPictures());
    const int connectionsBefore = static_cast<int>(Phone().StateNumber("videoClients"));
    // Port 1 is never reached: with the player already open, the call may only record the host and
    // the first message.
    window.Surface().StartVideo("127.0.0.1:1", "other|first");
    Pump(500);
    EXPECT_EQ(window.Surface().GetHost(), "127.0.0.1:1");
    EXPECT_EQ(window.Surface().GetFirstMsg(), "other|first");
    EXPECT_TRUE(window.Surface().IsPlayerOpen());
    EXPECT_FALSE(window.Surface().IsStartRunning());
    EXPECT_EQ(window.Surface().GetStatus(), Live);
    // The phone's client count is compared only when the phone reported a non-negative number.
    if (connectionsBefore >= 0) {
        EXPECT_EQ(static_cast<int>(Phone().StateNumber("videoClients")), connectionsBefore);
    }
}

TEST(VideoSurface, StartFailureShowsRetryAndRetryAsksTheParentForARestart) {
    VideoWindow window(PhoneLaunch({{"szDeviceVideoHost", UnusedHost()}}));
    // The 15 s limit leaves the failing connection attempt room to give up.
    ASSERT_TRUE(PumpUntil([&] { return window.Surface().GetStatus() == ConnectFailed; }, 15000));
    EXPECT_FALSE(window.Surface().IsPlayerOpen());
    EXPECT_EQ(window.Surface().GetStatusText(), "连接失败");
    Pump(100);
    HWND child = window.Child();
    ASSERT_TRUE(IsWindowVisible(child));
    SaveShot(child, "connect_failed");
    const Pixels shot = CaptureClient(child);
    // The rectangles below are offsets from this centre, so the checks follow the window size as
    // long as the layout stays centred.
    const POINT c = ChildCentre(child);
    // Failure picture above the centre, retry button below it, the text in between, black around.
    EXPECT_GT(LitShare(shot, RECT{c.x - 35, c.y - 96, c.x + 36, c.y - 5}), 0.08) << "no failure picture";
    EXPECT_GT(LitShare(shot, RECT{c.x - 60, c.y + 30, c.x + 61, c.y + 67}), 0.5) << "no retry button";
    EXPECT_GT(LitShare(shot, RECT{c.x - 40, c.y - 9, c.x + 40, c.y + 9}), 0.02) << "no status text";
    EXPECT_LT(LitShare(shot, RECT{0, 0, shot.width, 60}), 0.01) << "not black around";

    // Presses beside the button change nothing.
    const size_t before = Parent().Messages().size();
    // Only the press at c.y + 45, made next, counts as the retry; each of these offsets must leave
    // the status and the pending restart unchanged.
    for (POINT off :
         {POINT{0, 0}, POINT{0, -60}, POINT{-59, 45}, POINT{57, 45}, POINT{0, 31}, POINT{0, 63}}) {
        PressChild(child, POINT{c.x + off.x, c.y + off.y});
        EXPECT_EQ(window.Surface().GetStatus(), ConnectFailed) << off.x << "," << off.y;
    }
    EXPECT_FALSE(window.Dlg().RestartPending());

    PressChild(child, POINT{c.x, c.y + 45});
    // The retry stops the surface at once and marks the restart as pending; the restart itself is
    // left to the parent.
    EXPECT_EQ(window.Surface().GetStatus(), Stopped);
    EXPECT_TRUE(window.Dlg().RestartPending());
    spine_test::ParentMessage restart;
    ASSERT_TRUE(WaitForParentMessage(before, IsRestartRequest, 5000, &restart));
    EXPECT_EQ(restart.wParam, 7u);      // nWinID
    EXPECT_EQ(restart.lParam, 123456);  // nOrderID
    EXPECT_EQ(ParentMessagesFrom(before).size(), 1u) << "only the restart request goes to the parent";
    Pump(100);
    SaveShot(child, "after_retry");
    // Stopped keeps the last text on black, without the pictures.
    const Pixels stopped = CaptureClient(child);
    // The button area must now be almost entirely dark.
    EXPECT_LT(LitShare(stopped, RECT{c.x - 60, c.y + 30, c.x + 61, c.y + 67}), 0.01);
}

TEST(VideoSurface, IdleCutShowsItsTextAndTheRetryButton) {
    VideoWindow window(PhoneLaunch());
    ASSERT_TRUE(window.WaitForPictures());
    // Posted like a parent message; the cut must close both the player and the media link and then
    // show its own text.
    PostMessageA(window.Dlg().GetHWND(), parent_messages::kIdleCut, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return window.Surface().GetStatus() == IdleCut; }, 2000));
    EXPECT_FALSE(window.Surface().IsPlayerOpen());
    EXPECT_FALSE(CMediaLink::GetInstance().IsConnected());
    EXPECT_EQ(window.Surface().GetStatusText(), "您长时间未操作，已断开视频连接");
    Pump(100);
    const Pixels shot = CaptureClient(window.Child());
    SaveShot(window.Child(), "idle_cut");
    const POINT c = ChildCentre(window.Child());
    EXPECT_GT(LitShare(shot, RECT{c.x - 60, c.y + 30, c.x + 61, c.y + 67}), 0.5) << "no retry button";
}

// The error display of a note posted to the window, as the player's and the library's reports do.
TEST(VideoSurface, ErrorNotesShowTheirTipAndStopOrKeepTheVideo) {
    struct Case {
        const char* note;
        const char* tip;
        bool stops;
    };
    const Case cases[] = {
        {"{\"szErrCode\":\"1046\"}", "设备连接异常，请关闭窗口后重新打开！\r\n【err:1046】", true},
        {"{\"szErrCode\":\"2001\"}", "设备操作异常，请关闭窗口后重新打开！\r\n【err:2001】", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // A fresh window for each case keeps a video stopped by one case out of the next.
        VideoWindow window(PhoneLaunch());
        ASSERT_TRUE(window.WaitForPictures());
        ASSERT_TRUE(window.WaitForConnection());
        // The phone's call number from before the post, so only an UnInitControl made in answer to
        // this note counts.
        const unsigned long long since = PhoneLastCall();
        PostTextMessage(window.Dlg().GetHWND(), parent_messages::kErrorDisplay, c.note);
        ASSERT_TRUE(PumpUntil([&] { return !TipText().empty(); }, 2000));
        EXPECT_EQ(TipText(), c.tip);
        // Both notes close the control channel. They differ only in whether the player stays open:
        // 1046 stops it and 2001 keeps it, as the ErrorNote table expects.
        EXPECT_TRUE(PhoneCalledSince("UnInitControl", since, 3000)) << "the control channel was not closed";
        EXPECT_FALSE(CMediaLink::GetInstance().IsConnected());
        Pump(200);
        EXPECT_EQ(window.Surface().IsPlayerOpen(), !c.stops);
        EXPECT_EQ(window.Surface().GetStatus(), c.stops ? ConnectFailed : Live);
        SaveShot(window.Dlg().GetHWND(), std::string("note_") + (c.stops ? "stops" : "keeps"));
    }
}

TEST(VideoSurface, NotesWithoutErrorCodeShowNothingAndKeepTheVideo) {
    VideoWindow window(PhoneLaunch());
    ASSERT_TRUE(window.WaitForPictures());
    const char* notes[] = {"{\"x\":1}",
                           "not json",
                           "",
                           "{\"szErrCode\":\"\"}",
                           "{\"szErrCode\":1046}",
                           "[1046]",
                           "{\"szErrCode\":null}",
                           "{\"szErrCode\":\"1046\""};
    for (const char* note : notes) {
        SCOPED_TRACE(note);
        PostTextMessage(window.Dlg().GetHWND(), parent_messages::kErrorDisplay, note);
        Pump(100);
        // Each note is checked on its own: nothing may show and the video must stay live after
        // every one.
        EXPECT_EQ(TipText(), "");
        EXPECT_TRUE(window.Surface().IsPlayerOpen());
        EXPECT_EQ(window.Surface().GetStatus(), Live);
    }
    // A note without text at all, and the same message from outside with a value that is no text
    // of ours: nothing is read or freed.
    PostMessageA(window.Dlg().GetHWND(), parent_messages::kErrorDisplay, 0, 0);
    PostMessageA(window.Dlg().GetHWND(), parent_messages::kErrorDisplay, 0x12345678, 0);
    PostMessageA(window.Dlg().GetHWND(), parent_messages::kShowTip, 0x12345678, 0);
    Pump(100);
    EXPECT_EQ(TipText(), "");
    EXPECT_TRUE(window.Surface().IsPlayerOpen());
}

TEST(VideoSurface, StreamErrorIsReportedToTheParentAndShown) {
    VideoWindow window(PhoneLaunch());
    ASSERT_TRUE(window.WaitForPictures());
    const size_t before = Parent().Messages().size();
    // The phone raises code 0x2a with kind 0, which the report table turns into the text "102a"
    // and the action code 102.
    ASSERT_NE(Phone().Command("fault 0x2a 0").find("true"), std::string::npos);
    spine_test::ParentMessage report;
    ASSERT_TRUE(WaitForParentMessage(
        before, [](const spine_test::ParentMessage& m) { return m.hasData && m.dwData == 2000; }, 5000,
        &report));
    // The parent gets a report tagged 2000 whose bytes are the direct report text for action 102,
    // followed by its terminating NUL.
    EXPECT_EQ(report.bytes,
              parent_link::BuildDirectReportText(window.LaunchText(), 102) + std::string(1, '\0'));
    ASSERT_TRUE(PumpUntil([&] { return !TipText().empty(); }, 3000));
    // "102a" is not among the codes that keep the video, so the surface then falls to
    // ConnectFailed.
    EXPECT_EQ(TipText(), "设备操作异常，请关闭窗口后重新打开！\r\n【err:102a】");
    ASSERT_TRUE(PumpUntil([&] { return window.Surface().GetStatus() == ConnectFailed; }, 2000));
    EXPECT_FALSE(window.Surface().IsPlayerOpen());
}

TEST(VideoSurface, SkippedFrameIsReportedButNotShown) {
    VideoWindow window(PhoneLaunch());
    ASSERT_TRUE(window.WaitForPictures());
    const size_t before = Parent().Messages().size();
    // Kind 8004 gives the action code 8004 but an empty code text. A report therefore reaches the
    // parent, while no tip appears and the video stays live.
    ASSERT_NE(Phone().Command("fault 1 8004").find("true"), std::string::npos);
    spine_test::ParentMessage report;
    ASSERT_TRUE(WaitForParentMessage(
        before, [](const spine_test::ParentMessage& m) { return m.hasData && m.dwData == 2000; }, 5000,
        &report));
    EXPECT_EQ(report.bytes,
              parent_link::BuildDirectReportText(window.LaunchText(), 8004) + std::string(1, '\0'));
    Pump(500);
    EXPECT_EQ(TipText(), "");
    EXPECT_TRUE(window.Surface().IsPlayerOpen());
    EXPECT_EQ(window.Surface().GetStatus(), Live);
}

TEST(VideoSurface, RotationTurnsThePicture) {
    VideoWindow window(PhoneLaunch());
    ASSERT_TRUE(window.WaitForPictures());
    RECT portrait;
    ASSERT_TRUE(window.Surface().GetPictureRect(&portrait));
    // A new rotation changes the picture rectangle, so the wait ends on the first rectangle that
    // differs from the portrait one.
    window.Surface().SetRotation(0);
    ASSERT_TRUE(PumpUntil(
        [&] {
            RECT rc;
            return window.Surface().GetPictureRect(&rc) && !EqualRect(&rc, &portrait);
        },
        3000));
    RECT landscape;
    ASSERT_TRUE(window.Surface().GetPictureRect(&landscape));
    // The phone streams a landscape-shaped picture: unturned it is wider than high.
    EXPECT_GT(landscape.right - landscape.left, landscape.bottom - landscape.top);
    EXPECT_LT(portrait.right - portrait.left, portrait.bottom - portrait.top);
}
