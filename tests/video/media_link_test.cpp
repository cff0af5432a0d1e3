// The media library binding with the library stand-in against the simulated phone, in a real
// screen window: the gate of the calls, the reactions to the library's callbacks.
#include <gtest/gtest.h>

#include <atomic>

#include "common/parent_link.h"
#include "interfaces/parent_messages.h"
#include "common/message_box.h"
#include "video/media_callbacks.h"
#include "video/media_link.h"
#include "video/media_port.h"
#include "video_fixture.h"

using namespace video_test;

namespace {

// Error reports reach the parent as messages with data whose dwData is 2000, and the tests wait
// for those.
bool IsErrorReport(const spine_test::ParentMessage& m) {
    return m.hasData && m.dwData == 2000;
}

// Sends a test command to the phone and checks that it was taken.
void PhoneCommand(const std::string& line) {
    // A command counts as taken only when the phone's reply contains "true".
    ASSERT_NE(Phone().Command(line).find("true"), std::string::npos) << line;
}

// A window of this process standing in for the shell console's window.
HWND MakeConsoleWindow() {
    // A tiny ownerless popup of the built-in STATIC class. Tests destroy it to make the console's
    // window disappear.
    return CreateWindowExA(0, "STATIC", "console", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                           nullptr);
}

}  // namespace

TEST(MediaLink, LibraryIsBound) {
    EXPECT_TRUE(CMediaLink::GetInstance().IsLoaded());
}

TEST(MediaLink, CallsBeforeTheConnectionAreDropped) {
    VideoWindow window(PhoneLaunch(), false);
    CMediaLink& link = CMediaLink::GetInstance();
    ASSERT_FALSE(link.IsConnected());
    // The marks taken from PhoneLastCall bound each PhoneCalledSince check to calls made after
    // that point. Here it waits 300 ms and must find none.
    const unsigned long long since = PhoneLastCall();
    const std::string key = "{\"szFun\":\"FunOnKeyBack\",\"nOrderID\":123456}";
    EXPECT_EQ(link.OnKeyBack(key), "");
    EXPECT_EQ(link.OnTouchEvent("{\"szFun\":\"FunOnTouchEvent\"}"), "");
    EXPECT_EQ(link.OnInputText("{\"szText\":\"a\"}"), "");
    EXPECT_FALSE(PhoneCalledSince("*", since, 300)) << "a call reached the phone before the connection";

    // After the connection the same key goes through.
    link.InitControl(window.LaunchText());
    ASSERT_TRUE(window.WaitForConnection());
    const unsigned long long connected = PhoneLastCall();
    EXPECT_EQ(link.OnKeyBack(key), "{\"nResult\":1}");
    EXPECT_TRUE(PhoneCalledSince("OnKeyBack", connected, 3000));

    // Closing the channel drops them again.
    link.UnInitControl(window.LaunchText());
    // UnInitControl drops the connection at once, with no waiting.
    EXPECT_FALSE(link.IsConnected());
    const unsigned long long closed = PhoneLastCall();
    EXPECT_EQ(link.OnKeyHome("{\"szFun\":\"FunOnKeyHome\",\"nOrderID\":123456}"), "");
    EXPECT_FALSE(PhoneCalledSince("OnKeyHome", closed, 300));
}

TEST(MediaLink, RotationReportsTurnTheWindow) {
    VideoWindow window(PhoneLaunch(), false);
    CMediaLink::GetInstance().InitControl(window.LaunchText());
    ASSERT_TRUE(window.WaitForConnection());
    // The phone's current rotation is kept so it can be restored at the end. A negative value
    // means there is nothing to restore.
    const int phoneRotate = static_cast<int>(Phone().StateNumber("rotate"));
    struct Case {
        int rotate, orientation;
    };
    // Rotations 0 to 3 map to orientations 2, 3, 0 and 1. The first pair comes again at the end,
    // so the window must return to a state it held three turns earlier.
    for (Case c : {Case{1, 3}, Case{2, 0}, Case{0, 2}, Case{3, 1}, Case{1, 3}}) {
        SCOPED_TRACE(c.rotate);
        PhoneCommand("rotate " + std::to_string(c.rotate));
        EXPECT_TRUE(PumpUntil([&] { return window.Dlg().Orientation() == c.orientation; }, 3000))
            << "orientation " << window.Dlg().Orientation();
        // The drawing surface must follow the same orientation as the dialog.
        EXPECT_EQ(window.Surface().GetRotation(), c.orientation);
    }
    if (phoneRotate >= 0) PhoneCommand("rotate " + std::to_string(phoneRotate));
}

TEST(MediaLink, LibraryErrorsAreReportedAndShown) {
    VideoWindow window(PhoneLaunch(), false);
    CMediaLink& link = CMediaLink::GetInstance();
    struct Case {
        const char* text;
        int reported;  // inActionCode sent to the parent, or -1 for none
        const char* tip;
    };
    // Code 2999 only shows a tip. Text with no error code, or text that is not JSON, is reported
    // as 2000 with no tip. 1046 has its own tip text, while the other codes share one. For 17x,
    // the leading digits give 17 for the report, while the tip shows the code as written.
    const Case cases[] = {
        {"{\"szErrCode\":\"2999\"}", -1, "设备操作异常，请关闭窗口后重新打开！\r\n【err:2999】"},
        {"{\"x\":1}", 2000, ""},
        {"{\"szErrCode\":\"1046\"}", 1046, "设备连接异常，请关闭窗口后重新打开！\r\n【err:1046】"},
        {"{\"szErrCode\":\"2001\"}", 2001, "设备操作异常，请关闭窗口后重新打开！\r\n【err:2001】"},
        {"garbage", 2000, ""},
        {"{\"szErrCode\":\"17x\"}", 17, "设备操作异常，请关闭窗口后重新打开！\r\n【err:17x】"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A tip in the previous case closes the channel, so each case reconnects when needed.
        if (!link.IsConnected()) {
            link.InitControl(window.LaunchText());
            ASSERT_TRUE(window.WaitForConnection());
        }
        // Clearing any tip and noting the message count first lets the checks see only what this
        // case causes.
        HideMessageTip();
        const size_t before = Parent().Messages().size();
        PhoneCommand(std::string("error ") + c.text);
        if (c.reported >= 0) {
            spine_test::ParentMessage report;
            ASSERT_TRUE(WaitForParentMessage(before, IsErrorReport, 5000, &report));
            // The report's bytes are the built report text followed by one zero byte.
            EXPECT_EQ(report.bytes, parent_link::BuildDirectReportText(window.LaunchText(), c.reported) +
                                        std::string(1, '\0'));
        } else {
            // When no report is expected, 700 ms without one counts as none.
            EXPECT_FALSE(WaitForParentMessage(before, IsErrorReport, 700));
        }
        if (c.tip[0] != '\0') {
            ASSERT_TRUE(PumpUntil([] { return !TipText().empty(); }, 3000));
            EXPECT_EQ(TipText(), c.tip);
            // The error display closes the control channel.
            EXPECT_TRUE(PumpUntil([&] { return !link.IsConnected(); }, 2000));
        } else {
            // Without a tip the connection must survive. The 300 ms pump gives a late tip time to
            // appear.
            Pump(300);
            EXPECT_EQ(TipText(), "");
            EXPECT_TRUE(link.IsConnected());
        }
    }
}

TEST(MediaLink, ScreenshotResultBecomesATip) {
    VideoWindow window(PhoneLaunch(), false);
    CMediaLink& link = CMediaLink::GetInstance();
    link.InitControl(window.LaunchText());
    ASSERT_TRUE(window.WaitForConnection());
    HideMessageTip();
    // The call answers at once with nResult 1, and the screenshot result arrives later as a tip,
    // so the test pumps messages until the tip shows.
    EXPECT_EQ(link.GetVideoModeCutPng(
                  "{\"nOrderID\":123456,\"nWidth\":720,\"nHeight\":1280,\"szDeviceTcpHost\":\"127.0.0.1\"}"),
              "{\"nResult\":1}");
    ASSERT_TRUE(PumpUntil([] { return !TipText().empty(); }, 5000));
    EXPECT_EQ(TipText(), "截图成功，请打开截图目录查看");
}

TEST(MediaLink, ConsoleIsStartedOnceWhileItsWindowIsKnown) {
    // With nShowADB set to 1, the console is started on connection.
    VideoWindow window(PhoneLaunch({{"nShowADB", "1"}}), false);
    CMediaLink& link = CMediaLink::GetInstance();
    HWND console = MakeConsoleWindow();
    ASSERT_NE(console, nullptr);
    std::atomic<int> starts{0};
    CMediaEvents events = link.Events();
    // saved keeps the original handlers so they can be put back at the end, since every test uses
    // the one shared link instance.
    const CMediaEvents saved = events;
    // The replaced handler counts starts and returns the window made here.
    events.startConsole = [&](HWND, const std::string&) {
        ++starts;
        return console;
    };
    link.SetEvents(events);
    link.InitControl(window.LaunchText());
    ASSERT_TRUE(window.WaitForConnection());
    EXPECT_EQ(starts.load(), 1);
    EXPECT_EQ(window.Dlg().ConsoleWindow(), console);

    // The phone reports the connection again: the console is known and alive.
    link.SetConnected(0);
    PhoneCommand("event conn");
    ASSERT_TRUE(window.WaitForConnection());
    EXPECT_EQ(starts.load(), 1);

    // Once its window is gone, the next connection starts it again.
    DestroyWindow(console);
    // The handler captures console by reference, so the next start returns this new window.
    console = MakeConsoleWindow();
    link.SetConnected(0);
    PhoneCommand("event conn");
    ASSERT_TRUE(window.WaitForConnection());
    EXPECT_EQ(starts.load(), 2);
    link.SetEvents(saved);
    // The dialog's console handle is cleared before that window is destroyed, so no later test
    // finds it there.
    window.Dlg().SetConsoleWindow(nullptr);
    DestroyWindow(console);
}

TEST(MediaLink, ConsoleIsNotStartedWithoutTheShellRight) {
    // With nShowADB set to 0, the start handler must never be called.
    VideoWindow window(PhoneLaunch({{"nShowADB", "0"}}), false);
    CMediaLink& link = CMediaLink::GetInstance();
    std::atomic<int> starts{0};
    const CMediaEvents saved = link.Events();
    CMediaEvents events = saved;
    events.startConsole = [&](HWND, const std::string&) {
        ++starts;
        return static_cast<HWND>(nullptr);
    };
    link.SetEvents(events);
    link.InitControl(window.LaunchText());
    ASSERT_TRUE(window.WaitForConnection());
    EXPECT_EQ(starts.load(), 0);
    link.SetEvents(saved);
}

TEST(MediaLink, ClipboardTextGoesToItsHandler) {
    VideoWindow window(PhoneLaunch(), false);
    CMediaLink& link = CMediaLink::GetInstance();
    // The handler and the test body both touch texts, so a mutex guards it.
    std::mutex lock;
    std::vector<std::string> texts;
    const CMediaEvents saved = link.Events();
    CMediaEvents events = saved;
    events.clipboardText = [&](const std::string& text) {
        std::lock_guard<std::mutex> guard(lock);
        texts.push_back(text);
    };
    link.SetEvents(events);
    link.InitControl(window.LaunchText());
    ASSERT_TRUE(window.WaitForConnection());
    // Copy with szText gives abc, cut without szText gives empty text, copy with non-JSON gives no
    // call, and cut gives xyz. That makes three calls in all.
    PhoneCommand("event copy {\"szText\":\"abc\"}");
    PhoneCommand("event cut {\"other\":1}");
    PhoneCommand("event copy not-json");
    PhoneCommand("event cut {\"szText\":\"xyz\"}");
    ASSERT_TRUE(PumpUntil(
        [&] {
            std::lock_guard<std::mutex> guard(lock);
            return texts.size() >= 3;
        },
        3000));
    // The extra 200 ms lets any fourth call arrive before the list is compared.
    Pump(200);
    link.SetEvents(saved);
    std::lock_guard<std::mutex> guard(lock);
    EXPECT_EQ(texts, (std::vector<std::string>{"abc", "", "xyz"}));
}

TEST(MediaLink, PreviewLoopShowsPicturesInTheBackground) {
    CMediaLink& link = CMediaLink::GetInstance();
    // A 50 ms delay between preview rounds keeps the test quick. The default is restored at the
    // end because the link is shared.
    link.SetPreviewDelayMs(50);
    VideoWindow window(PhoneLaunch({{"nPngMode", "1"}}));
    ASSERT_TRUE(window.WaitForConnection());
    ui::CControlUI* picture = window.Dlg().FindControl("picbk");
    ASSERT_NE(picture, nullptr);
    // A preview has been shown once the picbk control carries a background image.
    ASSERT_TRUE(PumpUntil([&] { return !picture->GetBkImage().empty(); }, 5000))
        << "no preview picture shown";
    const unsigned long long since = PhoneLastCall();
    // The loop goes on by itself.
    EXPECT_TRUE(PhoneCalledSince("GetPngModeCutPng", since, 3000));
    Pump(200);
    SaveShot(window.Dlg().GetHWND(), "preview");
    // Leaving preview mode ends the loop at its next answer.
    window.Dlg().EditParams([](LaunchParams& p) { p.nPngMode = 0; });
    Pump(300);
    const unsigned long long after = PhoneLastCall();
    EXPECT_FALSE(PhoneCalledSince("GetPngModeCutPng", after, 500));
    link.SetPreviewDelayMs(CMediaLink::kPreviewDelayMs);
}

// Last of the file: the matching notice closes the window.
TEST(MediaLink, CloseNoticeClosesOnlyItsOwnOrder) {
    VideoWindow window(PhoneLaunch(), false);
    CMediaLink::GetInstance().InitControl(window.LaunchText());
    ASSERT_TRUE(window.WaitForConnection());
    // Only a close for order 123456 counts. A different order number, an id given as a string, a
    // notice with no id, and one that is not JSON all leave the window open.
    for (const char* other :
         {"close 99", "event close {\"nOrderID\":\"123456\"}", "event close {}", "event close nonsense"}) {
        PhoneCommand(other);
        Pump(300);
        EXPECT_NE(window.Dlg().GetHWND(), nullptr) << other;
    }
    const size_t before = Parent().Messages().size();
    PhoneCommand("close 123456");
    ASSERT_TRUE(PumpUntil([&] { return window.Dlg().GetHWND() == nullptr; }, 5000))
        << "the window did not close";
    // The close procedure ran with reason 1: 8328 with lParam 1 reaches the parent.
    spine_test::ParentMessage closed;
    ASSERT_TRUE(WaitForParentMessage(
        before, [](const spine_test::ParentMessage& m) { return m.message == parent_messages::kClosed; },
        5000, &closed));
    EXPECT_EQ(closed.lParam, 1);
}

TEST(MediaLink, TransferResultReachesItsHandlerAlsoWithoutTheWindow) {
    // No screen window attached: the shell result has no one to show it, but the transfer result
    // still has to end the pending transfer.
    ASSERT_FALSE(media_port::With([](IMediaWindow&) {}));
    CMediaLink& link = CMediaLink::GetInstance();
    const CMediaEvents saved = link.Events();
    CMediaEvents events = saved;
    std::vector<std::string> transfers, shells;
    events.transferResult = [&](const std::string& text) { transfers.push_back(text); };
    events.shellResult = [&](const std::string& text) { shells.push_back(text); };
    link.SetEvents(events);
    media_callbacks::OnTransferResult("{\"adbCmd\":\"pull\",\"result\":\"ok\"}");
    // A null result reaches the transfer handler as empty text.
    media_callbacks::OnTransferResult(nullptr);
    // With no window attached, the shell result is dropped before its handler, so shells stays
    // empty.
    media_callbacks::OnShellResult("{\"msg\":\"nobody reads this\"}");
    link.SetEvents(saved);
    EXPECT_EQ(transfers, (std::vector<std::string>{"{\"adbCmd\":\"pull\",\"result\":\"ok\"}", ""}));
    EXPECT_TRUE(shells.empty());
}
