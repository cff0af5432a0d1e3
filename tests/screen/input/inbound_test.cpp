// What the parent client sends to a running window: rights, microphone text, relaunch objects,
// blocks of any size.
#include <gtest/gtest.h>

#include <string>

#include "input_fixture.h"
#include "running_program.h"
#include "screen/inbound_commands.h"
#include "video/surface_status.h"
#include "ui/control.h"

using namespace input_test;
using test_support::WaitUntil;

namespace {

// Sends the bytes synchronously as one WM_COPYDATA block of the given kind, with no zero byte
// added, so the receiver must bound the text by cbData; the const_cast is needed only because
// COPYDATASTRUCT holds a non-const pointer, and the data stays valid only for the duration of
// SendMessageA.
LRESULT SendCopyData(HWND hwnd, ULONG_PTR kind, const std::string& bytes) {
    COPYDATASTRUCT data{kind, static_cast<DWORD>(bytes.size()), const_cast<char*>(bytes.data())};
    return SendMessageA(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

// Scoped override of the relaunch delay: the destructor restores inbound::kRelaunchDelayMs even
// when an ASSERT ends the test early, so later tests in the same run see the default.
struct RelaunchDelay {
    explicit RelaunchDelay(unsigned ms) { inbound::SetRelaunchDelayMs(ms); }
    ~RelaunchDelay() { inbound::SetRelaunchDelayMs(inbound::kRelaunchDelayMs); }
};

// Gives an empty string when the dialog has no control named "title", so a failed lookup shows as
// a mismatch in the check rather than a crash.
std::string Title(InputWindow& window) {
    ui::CControlUI* title = window.Dlg().FindControl("title");
    return title != nullptr ? title->GetText() : std::string();
}

TEST(Inbound, RightsUpdateTakesPresentNumbersAndIgnoresMalformedTexts) {
    InputWindow window(
        PhoneLaunch({{"nRootUser", "0"}, {"nShakeUser", "0"}, {"nScanQRUser", "0"}, {"nOcrUser", "0"}}));
    // The rows run in order against one window, so each expectation includes what earlier rows
    // left; for example, the fourth row sends nRootUser as a string, so root stays at the 1 set by
    // the third row.
    const struct {
        const char* text;
        int root, shake, scan, ocr;
    } steps[] = {
        {R"({"nShakeUser":1})", 0, 1, 0, 0},
        {"not json", 0, 1, 0, 0},
        {R"({"nRootUser":1,"nScanQRUser":1,"nOcrUser":1})", 1, 1, 1, 1},
        {R"({"nRootUser":"0"})", 1, 1, 1, 1},
        {R"({"nRootUser":0,)", 1, 1, 1, 1},
        {R"([0,0,0,0])", 1, 1, 1, 1},
        {R"({"nOcrUser":0})", 1, 1, 1, 0},
        // What follows the object is ignored; the object counts.
        {R"({"nRootUser":0}garbage)", 0, 1, 1, 0},
        {R"({"nOcrUser":1} {"nOcrUser":0})", 0, 1, 1, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        // The window answers 0 to every rights text, valid or malformed, so the result cannot tell
        // the sender whether the text was taken.
        EXPECT_EQ(SendCopyData(window.Hwnd(), 5000, step.text), 0);
        // Applied by a thread of its own, then on the window thread.
        PumpUntil(
            [&] {
                // Only root and ocr are polled; a row that should change nothing, or changes only
                // shake or scan, satisfies this wait at once.
                return window.Dlg().Params().nOcrUser == step.ocr &&
                       window.Dlg().Params().nRootUser == step.root;
            },
            2000);
        // Because such rows pass the wait immediately, this fixed pump gives a wrongly applied
        // text time to show up before all four fields are checked.
        Pump(150);
        const LaunchParams p = window.Dlg().Params();
        EXPECT_EQ(p.nRootUser, step.root);
        EXPECT_EQ(p.nShakeUser, step.shake);
        EXPECT_EQ(p.nScanQRUser, step.scan);
        EXPECT_EQ(p.nOcrUser, step.ocr);
    }
}

TEST(Inbound, MicrophoneTextReachesThePhoneOnlyWithoutSync) {
    // Each pass uses a fresh window and connection: nShowMult 2 is the synced case, 0 the unsynced
    // one.
    for (const char* showMult : {"2", "0"}) {
        SCOPED_TRACE(showMult);
        InputWindow window(PhoneLaunch({{"nShowMult", showMult}}), true);
        ASSERT_TRUE(window.WaitForConnection());
        // The phone's call counter before sending, so WaitCall matches only a SetMicInput made
        // after this block.
        const unsigned long long since = Phone().LastCall();
        SendCopyData(window.Hwnd(), 20200401, "mic-words");
        std::string text;
        // With sync the call must not come, so 800 ms is enough to show its absence; without sync
        // up to 5000 ms is allowed for it to arrive.
        const bool called = Phone().WaitCall("SetMicInput", since, &text, showMult[0] == '2' ? 800 : 5000);
        EXPECT_EQ(called, showMult[0] == '0');
        // The phone logs the microphone's bytes in hexadecimal: "mic-words" as sent.
        if (called) {
            EXPECT_EQ(text, "6d69632d776f726473");
        }
    }
}

TEST(Inbound, RelaunchAppliesAFreshObjectAndKeepsTheSyncState) {
    RelaunchDelay delay(100);
    InputWindow window(PhoneLaunch({{"nShowMult", "2"}}));
    const std::string fresh = PhoneLaunch({{"nShowMult", "0"},
                                           {"nOrderID", "654321"},
                                           {"szDevName", "\"fresh\""},
                                           {"szPhoneName", "\"Q1\""},
                                           {"nShakeUser", "0"}});
    // The fresh object's nOrderID differs from the running launch's, so it is taken as a relaunch.
    SendCopyData(window.Hwnd(), 1, fresh);
    // Waiting for RelaunchRunning to clear as well as for the new order ID makes the checks below
    // see the state after the whole relaunch.
    ASSERT_TRUE(PumpUntil(
        [&] { return window.Dlg().Params().nOrderID == 654321 && !window.Dlg().Inbound().RelaunchRunning(); },
        5000));
    const LaunchParams p = window.Dlg().Params();
    EXPECT_EQ(p.szDevName, "fresh");
    EXPECT_EQ(p.nShakeUser, 0);
    // nShowMult stays 2 although the fresh object says 0: the sync state survives the relaunch
    // while the other fields are replaced.
    EXPECT_EQ(p.nShowMult, 2);
    // The stored launch text is the received bytes unchanged.
    EXPECT_EQ(window.Dlg().LaunchText(), fresh);
    // The title is the device name followed by the phone name in parentheses, here built from
    // szDevName and szPhoneName.
    EXPECT_EQ(Title(window), "fresh(Q1)");
}

TEST(Inbound, SameObjectWhileTheVideoIsLiveChangesNothing) {
    RelaunchDelay delay(100);
    const std::string launch = PhoneLaunch();
    InputWindow window(launch);
    // Same order, same preview state, surface Live: the video goes on; the text is not taken.
    std::string same = PhoneLaunch({{"szDevName", "\"other\""}});
    SendCopyData(window.Hwnd(), 77, same);
    // Nothing is awaited here, so a fixed 600 ms pump, six times the relaunch delay, leaves room
    // for a relaunch that must not happen to start or finish.
    Pump(600);
    EXPECT_FALSE(window.Dlg().Inbound().RelaunchRunning());
    // The window was launched with PhoneLaunch's defaults, so the other szDevName carried in the
    // same object was not taken.
    EXPECT_EQ(window.Dlg().Params().szDevName, "phone7");
    EXPECT_EQ(window.Dlg().LaunchText(), launch);
}

TEST(Inbound, SameObjectAfterARefreshRestartsTheVideo) {
    RelaunchDelay delay(100);
    const std::string launch = PhoneLaunch();
    InputWindow window(launch, true);
    ASSERT_TRUE(window.WaitForPictures());
    window.Dlg().StopVideo(Stopped);  // as the refresh button does
    RECT rc;
    // No picture rect confirms the video is stopped before the same object is sent, so the
    // pictures that return below come from the relaunch.
    ASSERT_FALSE(window.PictureRect(&rc));
    // The same text as the launch; unlike the previous test the surface is no longer Live, so this
    // restarts the video.
    SendCopyData(window.Hwnd(), 1, launch);
    EXPECT_TRUE(window.WaitForPictures(10000));
    EXPECT_EQ(window.Dlg().SurfaceStatusNow(), Live);
    EXPECT_FALSE(window.Dlg().Inbound().RelaunchRunning());
}

TEST(Inbound, RelaunchWhoseWindowStepWaitsTooLongLeavesTheVideoRunning) {
    RelaunchDelay delay(50);
    // Scoped like RelaunchDelay: shortens how long the relaunch waits for its step on the window
    // thread and restores inbound::kRelaunchStepWaitMs at scope end.
    struct StepWait {
        StepWait() { inbound::SetRelaunchStepWaitMs(200); }
        ~StepWait() { inbound::SetRelaunchStepWaitMs(inbound::kRelaunchStepWaitMs); }
    } wait;
    const std::string launch = PhoneLaunch();
    InputWindow window(launch, true);
    ASSERT_TRUE(window.WaitForPictures());
    // The window thread is busy (here: not pumping) for longer than the relaunch waits.
    SendCopyData(window.Hwnd(), 1, PhoneLaunch({{"nOrderID", "444"}, {"szDevName", "\"late\""}}));
    // Sleep here and WaitUntil below, rather than PumpUntil, keep this thread from handling the
    // relaunch's queued step until the relaunch has given up.
    Sleep(200);
    ASSERT_TRUE(WaitUntil([&] { return !window.Dlg().Inbound().RelaunchRunning(); }, 5000))
        << "the relaunch gives up";
    // Its step, still queued, runs now and must do nothing: the video goes on.
    Pump(1500);
    EXPECT_EQ(window.Dlg().SurfaceStatusNow(), Live);
    RECT rc;
    EXPECT_TRUE(window.PictureRect(&rc)) << "the player still shows the phone";
    // 123456 is the order ID of the original launch, so the late object's 444 was never applied.
    EXPECT_EQ(window.Dlg().Params().nOrderID, 123456);
    EXPECT_EQ(window.Dlg().LaunchText(), launch);
    // A later relaunch to an answering window goes through.
    SendCopyData(window.Hwnd(), 1, PhoneLaunch({{"nOrderID", "555"}}));
    // The window now pumps, so this relaunch completes; the earlier timeout left nothing that
    // blocks it.
    EXPECT_TRUE(PumpUntil(
        [&] { return window.Dlg().Params().nOrderID == 555 && !window.Dlg().Inbound().RelaunchRunning(); },
        5000));
}

TEST(Inbound, SecondRelaunchDuringTheFirstIsDropped) {
    // A 600 ms delay keeps the first relaunch running long enough for the second block to arrive
    // during it.
    RelaunchDelay delay(600);
    InputWindow window(PhoneLaunch());
    SendCopyData(window.Hwnd(), 1, PhoneLaunch({{"nOrderID", "111"}, {"szDevName", "\"first\""}}));
    // The second block is sent only once the first relaunch is seen running, so the two are
    // certain to overlap.
    ASSERT_TRUE(PumpUntil([&] { return window.Dlg().Inbound().RelaunchRunning(); }, 2000));
    SendCopyData(window.Hwnd(), 1, PhoneLaunch({{"nOrderID", "222"}, {"szDevName", "\"second\""}}));
    ASSERT_TRUE(PumpUntil(
        [&] { return window.Dlg().Params().nOrderID == 111 && !window.Dlg().Inbound().RelaunchRunning(); },
        5000));
    // 900 ms is longer than the relaunch delay, so a second relaunch that had been queued instead
    // of dropped would have time to apply order 222 before the checks.
    Pump(900);
    EXPECT_EQ(window.Dlg().Params().szDevName, "first");
    EXPECT_EQ(window.Dlg().Params().nOrderID, 111);
}

TEST(Inbound, RestartAskedByTheWindowKeepsModeAndPreview) {
    RelaunchDelay delay(100);
    InputWindow window(PhoneLaunch({{"nVideoMode", "0"}, {"nPngMode", "0"}}));
    // With the restart marked as asked by the window, the relaunch keeps the current nPngMode 0
    // despite the object's 1, and clears the flag.
    window.Dlg().SetRestartPending(true);
    SendCopyData(window.Hwnd(), 1,
                 PhoneLaunch({{"nOrderID", "333"}, {"nVideoMode", "0"}, {"nPngMode", "1"}}));
    ASSERT_TRUE(PumpUntil(
        [&] { return window.Dlg().Params().nOrderID == 333 && !window.Dlg().Inbound().RelaunchRunning(); },
        5000));
    EXPECT_EQ(window.Dlg().Params().nPngMode, 0);
    EXPECT_FALSE(window.Dlg().RestartPending());
}

TEST(Inbound, MalformedRelaunchTextsChangeNothing) {
    RelaunchDelay delay(50);
    const std::string launch = PhoneLaunch();
    InputWindow window(launch);
    // Every case must leave the order ID, the launch text and the relaunch state exactly as
    // launched, and the window must answer 0.
    const std::string cases[] = {
        "",
        "{",
        "[]",
        "null",
        R"({"nOrderID":5})",                                  // most keys missing
        PhoneLaunch({{"nOrderID", "0"}}),                     // order 0 is refused
        PhoneLaunch({{"nOrderID", "\"99\""}}),                // wrong type
        PhoneLaunch({{"szDevName", ""}, {"nOrderID", "5"}}),  // a key missing
        std::string("\x00{\"nOrderID\":5}", 15),              // text ends at the zero byte
        std::string(3000, '{'),
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 60));
        EXPECT_EQ(SendCopyData(window.Hwnd(), 12345, text), 0);
        // 150 ms is three times the 50 ms relaunch delay, so a relaunch wrongly started by a case
        // would already show as running or applied.
        Pump(150);
        EXPECT_FALSE(window.Dlg().Inbound().RelaunchRunning());
        EXPECT_EQ(window.Dlg().Params().nOrderID, 123456);
        EXPECT_EQ(window.Dlg().LaunchText(), launch);
    }
}

TEST(Inbound, OversizedBlocksAreDroppedAndTheWindowGoesOn) {
    InputWindow window(PhoneLaunch({{"nShakeUser", "0"}}));
    // One byte over kMaxCopyDataBytes, with a valid rights object at its start, so only the size
    // decides that the block is dropped.
    std::string huge(inbound::kMaxCopyDataBytes + 1, ' ');
    const std::string rights = R"({"nShakeUser":1})";
    huge.replace(0, rights.size(), rights);
    EXPECT_EQ(SendCopyData(window.Hwnd(), 5000, huge), 0);
    Pump(300);
    EXPECT_EQ(window.Dlg().Params().nShakeUser, 0);
    // A large block within the limit is read whole.
    std::string large(1 << 20, ' ');
    large.replace(0, rights.size(), rights);
    EXPECT_EQ(SendCopyData(window.Hwnd(), 5000, large), 0);
    EXPECT_TRUE(PumpUntil([&] { return window.Dlg().Params().nShakeUser == 1; }, 3000));
    // A block without data and a missing COPYDATASTRUCT.
    COPYDATASTRUCT empty{5000, 100, nullptr};
    // cbData claims 100 bytes, but lpData is null; the window must not read through the pointer
    // and answers 0.
    EXPECT_EQ(SendMessageA(window.Hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)), 0);
    EXPECT_EQ(SendMessageA(window.Hwnd(), WM_COPYDATA, 0, 0), 0);
    // The menu command message from outside carries no text of this process.
    EXPECT_EQ(SendMessageA(window.Hwnd(), 1145, 3, 0x12345678), 0);
    // The window still exists after every one of these blocks.
    EXPECT_TRUE(IsWindow(window.Hwnd()));
}

}  // namespace
