// Playback mode (countdown, stop turns the window into a recording window) and macro-plan mode
// (stop restores the normal tool column); both tell the parent client with 8345.
#include <gtest/gtest.h>

#include <vector>

#include "window_fixture.h"

using namespace window_test;

namespace {

// The bar's timer period is cut to 40 ms, so countdowns finish quickly. TearDown restores 1000 so
// later tests see the usual period.
class ShortTimers : public ::testing::Test {
protected:
    void SetUp() override { CRecordingBar::SetTimerPeriod(40); }
    void TearDown() override { CRecordingBar::SetTimerPeriod(1000); }
};

// The helper expects exactly one message to the parent: 8345 with 123456, the order id these
// windows carry, and lParam 0.
void ExpectPlaybackStopped(size_t from) {
    const auto sent = WaitParentMessages(from, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, 8345u);
    EXPECT_EQ(sent[0].wParam, 123456u);
    EXPECT_EQ(sent[0].lParam, 0);
}

}  // namespace

TEST(Playback, CountdownShowsEachSecondDownToZeroAndStops) {
    // A 60-second period keeps the real timer from firing while the ticks are sent by hand.
    CRecordingBar::SetTimerPeriod(60000);  // the test sends the ticks itself
    Window w({{"nVideoMode", "2"}, {"nRecodeTime", "3"}});
    std::vector<std::string> seen{w.Text("state")};
    for (int tick = 0; tick < 5; ++tick) {
        // Timer id 2 drives the playback countdown; the recording tests send id 1 to refresh the
        // clock.
        SendMessageA(w.Hwnd(), WM_TIMER, 2, 0);
        seen.push_back(w.Text("state"));
    }
    CRecordingBar::SetTimerPeriod(1000);
    // Six readings are taken: the start value 3, then five ticks giving 2, 1, 0, 0, 0. The
    // countdown stops at zero and never goes negative.
    EXPECT_EQ(seen, (std::vector<std::string>{"00:00:03", "00:00:02", "00:00:01", "00:00:00", "00:00:00",
                                              "00:00:00"}));
    EXPECT_EQ(w.Dlg().Params().nRecodeTime, -1);  // the countdown ended: nothing more is counted
    EXPECT_EQ(w.Dlg().Params().nVideoMode, 2);    // reaching zero ends nothing

    EXPECT_TRUE(w.Visible("recodebk"));
    EXPECT_TRUE(w.Visible("state"));
    EXPECT_FALSE(w.Visible("recodestart"));
    EXPECT_FALSE(w.Visible("recodepause"));
    EXPECT_TRUE(w.Visible("recodestop"));
    EXPECT_EQ(w.Text("stop"), "停止查看操作");
    for (const char* hidden :
         {"returnbtn", "homebtn", "progressbtn", "snopshotbtn", "scanbtn", "pngbtn", "macrobtn"}) {
        EXPECT_FALSE(w.Visible(hidden)) << hidden;
    }
    // Showing the bar makes the window 30 taller than its saved height.
    EXPECT_EQ(w.WindowHeight(), w.Dlg().SavedHeight() + 30);
}

TEST_F(ShortTimers, CountdownRunsOnTheWindowsTimer) {
    Window w({{"nVideoMode", "2"}, {"nRecodeTime", "3"}});
    // With a 40 ms period, the three ticks come well inside the 3000 ms limit.
    EXPECT_TRUE(PumpUntil([&] { return w.Dlg().Params().nRecodeTime == -1; }, 3000));
    EXPECT_EQ(w.Text("state"), "00:00:00");
}

TEST_F(ShortTimers, PlaybackWithoutTimeStaysAtZeroAndItsStopMakesARecordingWindow) {
    Window w({{"nVideoMode", "2"}, {"nRecodeTime", "0"}});
    EXPECT_EQ(w.Text("state"), "00:00:00");
    Pump(200);
    // With a time of 0, the countdown never starts, so nRecodeTime keeps its value instead of
    // becoming -1.
    EXPECT_EQ(w.Dlg().Params().nRecodeTime, 0);  // the countdown never ran
    const int height = w.WindowHeight();
    const size_t parent = ParentCount();
    const size_t stats = StatLogSize();
    w.Click("stop");
    ExpectPlaybackStopped(parent);
    // Stopping playback switches the window to mode 1. The bar stays, so the height does not
    // change.
    EXPECT_EQ(w.Dlg().Params().nVideoMode, 1);
    EXPECT_TRUE(w.Visible("recodestart"));
    EXPECT_FALSE(w.Visible("recodestop"));
    EXPECT_FALSE(w.Visible("state"));
    EXPECT_EQ(w.Text("stop"), "停止录制操作(F6)");
    EXPECT_TRUE(w.Visible("returnbtn"));
    EXPECT_EQ(w.WindowHeight(), height);
    Pump(200);
    EXPECT_TRUE(StatCodesFrom(stats).empty()) << "stopping playback is no recording event";
}

TEST(MacroMode, StopRestoresTheNormalToolColumn) {
    Window w({{"nVideoMode", "3"}, {"nShowMult", "1"}});
    EXPECT_TRUE(w.Visible("macrobtn"));
    EXPECT_EQ(w.Text("macrobtn"), "停止宏方案");
    EXPECT_FALSE(w.Visible("recodebk"));
    for (const char* hidden :
         {"returnbtn", "homebtn", "progressbtn", "snopshotbtn", "scanbtn", "rootbtn", "multbtn"}) {
        EXPECT_FALSE(w.Visible(hidden)) << hidden;
    }
    // Macro mode shows no bar, so the height equals the saved height with no extra 30.
    EXPECT_EQ(w.WindowHeight(), w.Dlg().SavedHeight());
    const size_t parent = ParentCount();
    w.Click("macrobtn");
    ExpectPlaybackStopped(parent);
    EXPECT_EQ(w.Dlg().Params().nVideoMode, 0);
    EXPECT_FALSE(w.Visible("macrobtn"));
    for (const char* shown :
         {"returnbtn", "homebtn", "progressbtn", "snopshotbtn", "scanbtn", "rootbtn", "multbtn", "pngbtn"}) {
        EXPECT_TRUE(w.Visible(shown)) << shown;
    }
    // The recording keys stay out of reach in the normal mode.
    w.Dlg().RecordingStartAction();
    // In mode 0 the start key leaves the store Idle.
    EXPECT_EQ(w.Dlg().RecordingBar().RecodeStore().GetState(), RecodeState::Idle);
}
