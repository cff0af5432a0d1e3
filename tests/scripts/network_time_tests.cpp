// CGetNetworkTimeThread with a time source of the test's own and short periods: the notice to its
// window after the 360th failed attempt in a row and after every later one, the notice when the
// time comes back after such a run (and only then), the end of its loop with the quit signal.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "common/controller_window.h"
#include "common/handle.h"
#include "common/quit_signal.h"
#include "report_window.h"
#include "scripts/network_time_thread.h"

namespace {

using thread_test::PumpUntil;
using thread_test::ReportWindow;

// The time source: the answers for the attempts 1, 2, ... ("" = no time); past the plan, every
// attempt waits for `hold` and gives no time.
struct Plan {
    std::string answers;  // one character per attempt: 'x' no time, 't' a time
    CHandle hold{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<int> asked{0};

    std::string Query() {
        const int attempt = asked++;
        if (attempt < static_cast<int>(answers.size())) return answers[attempt] == 't' ? "2026-12-13 06:00:00" : "";
        WaitForSingleObject(hold.Get(), INFINITE);
        return std::string();
    }
};

class NetworkTimeTest : public ::testing::Test {
protected:
    void SetUp() override { QuitSignal::Create(); }
    void TearDown() override { QuitSignal::Destroy(); }

    // Runs the plan through a thread with 1 ms periods and returns the notices its window got.
    std::vector<WPARAM> Run(Plan& plan) {
        ReportWindow window;
        CGetNetworkTimeThread::Settings settings;
        settings.firstPeriodMs = 1;
        settings.periodMs = 1;
        settings.queryTime = [&plan] { return plan.Query(); };
        const HWND target = window.hwnd();
        settings.target = [target] { return target; };
        std::unique_ptr<CGetNetworkTimeThread> thread(new CGetNetworkTimeThread(settings));
        EXPECT_TRUE(thread->IsStarted());
        // Every planned attempt made, and the thread waiting in the one after.
        EXPECT_TRUE(PumpUntil([&] { return plan.asked.load() > static_cast<int>(plan.answers.size()); }, 120000));
        window.Pump(50);
        QuitSignal::Raise();
        SetEvent(plan.hold.Get());
        EXPECT_TRUE(PumpUntil([&] { return thread->HasEnded(); }, 10000)) << "the loop did not end with the quit signal";
        window.Pump(50);
        std::vector<WPARAM> notices;
        for (const auto& received : window.received()) {
            EXPECT_EQ(kServiceTimeNotice, received.message);
            EXPECT_EQ(0, received.lParam);
            notices.push_back(received.wParam);
        }
        return notices;
    }
};

}  // namespace

TEST_F(NetworkTimeTest, NothingIsToldBeforeThe360thFailedAttemptInARow) {
    Plan plan;
    // 359 failures, a time, 359 failures again, a time: the run is broken each time.
    plan.answers = std::string(359, 'x') + "t" + std::string(359, 'x') + "t";
    EXPECT_TRUE(Run(plan).empty());
}

TEST_F(NetworkTimeTest, UnavailableFromThe360thAttemptOnAndAvailableOnceWhenTheTimeComesBack) {
    Plan plan;
    // Attempts 360..363 fail within the run: four "unavailable" notices; 364 brings the time back:
    // one "available"; 365 and 366 bring it again: nothing more; then 3 failures start a new run
    // that is far from 360.
    plan.answers = std::string(363, 'x') + "ttt" + "xxx";
    const std::vector<WPARAM> expected = {0, 0, 0, 0, 1};
    EXPECT_EQ(expected, Run(plan));
}

TEST_F(NetworkTimeTest, TheProgramsThreadTellsTheRegisteredControllerWindow) {
    // The default target is the controller window registered by app/ (nullptr: nobody is told).
    ReportWindow controller;
    SetControllerWindow(controller.hwnd());
    Plan plan;
    plan.answers = std::string(360, 'x');
    CGetNetworkTimeThread::Settings settings;
    settings.firstPeriodMs = 1;
    settings.periodMs = 1;
    settings.queryTime = [&plan] { return plan.Query(); };
    std::unique_ptr<CGetNetworkTimeThread> thread(new CGetNetworkTimeThread(settings));
    EXPECT_TRUE(controller.WaitForMessages(1, 120000));
    SetControllerWindow(nullptr);
    QuitSignal::Raise();
    SetEvent(plan.hold.Get());
    EXPECT_TRUE(PumpUntil([&] { return thread->HasEnded(); }, 10000));
    ASSERT_EQ(1u, controller.received().size());
    EXPECT_EQ(kServiceTimeNotice, controller.received()[0].message);
    EXPECT_EQ(0u, controller.received()[0].wParam);
}

TEST_F(NetworkTimeTest, TheDefaultPeriodsAndLimitAreOneSecondTenSecondsAnd360Attempts) {
    const CGetNetworkTimeThread::Settings defaults;
    EXPECT_EQ(1000u, defaults.firstPeriodMs);
    EXPECT_EQ(10000u, defaults.periodMs);
    EXPECT_EQ(360, defaults.failureLimit);
}
