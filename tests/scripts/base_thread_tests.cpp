// CBaseThread and its registry with real threads: one run per job on a thread of its own, the
// self-deletion while the program runs, the quit signal leaving ended jobs to shutdown, shutdown
// deleting running jobs (waited for, or terminated after the stop wait), jobs refused once the
// program ends, and reports only to live windows before the quit signal.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "common/handle.h"
#include "common/quit_signal.h"
#include "report_window.h"
#include "scripts/base_thread.h"

namespace {

using thread_test::PumpUntil;
using thread_test::ReportWindow;

constexpr UINT kJobMessage = WM_APP + 77;

std::atomic<int> g_runs{0};
std::atomic<int> g_deletions{0};

// A job that notes its runs and deletions, optionally waits for `release` (a manual-reset event)
// first, and reports kJobMessage with its number to `window`.
class TestJob : public CBaseThread {
public:
    static bool Start(HWND window, int number, HANDLE release = nullptr, HANDLE* runningThread = nullptr) {
        return Launch(std::unique_ptr<CBaseThread>(new TestJob(window, number, release, runningThread)));
    }
    ~TestJob() override { ++g_deletions; }

private:
    TestJob(HWND window, int number, HANDLE release, HANDLE* runningThread)
        : window_(window), number_(number), release_(release), runningThread_(runningThread) {}
    void RunJob() override {
        ++g_runs;
        if (runningThread_ != nullptr) {
            DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), runningThread_, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
        }
        if (release_ != nullptr) WaitForSingleObject(release_, INFINITE);
        Report(window_, kJobMessage, static_cast<WPARAM>(number_), static_cast<LPARAM>(GetCurrentThreadId()));
    }

    HWND window_;
    int number_;
    HANDLE release_;
    HANDLE* runningThread_;
};

class BaseThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        QuitSignal::Create();
        g_runs = 0;
        g_deletions = 0;
    }
    void TearDown() override {
        DeleteLiveScriptThreads();
        QuitSignal::Destroy();
    }
};

size_t JobMessages(const ReportWindow& window) {
    size_t count = 0;
    for (const auto& received : window.received()) count += received.message == kJobMessage ? 1 : 0;
    return count;
}

}  // namespace

TEST_F(BaseThreadTest, EachJobRunsOnceOnAThreadOfItsOwnAndDeletesItself) {
    ReportWindow window;
    constexpr int kJobs = 40;
    for (int i = 0; i < kJobs; ++i) ASSERT_TRUE(TestJob::Start(window.hwnd(), i));
    ASSERT_TRUE(PumpUntil([&] { return JobMessages(window) >= static_cast<size_t>(kJobs) && g_deletions.load() == kJobs; },
                          60000));
    window.Pump(100);
    EXPECT_EQ(static_cast<size_t>(kJobs), JobMessages(window));
    std::vector<bool> got(kJobs, false);
    for (const auto& msg : window.received()) {
        ASSERT_LT(msg.wParam, static_cast<WPARAM>(kJobs));
        EXPECT_FALSE(got[msg.wParam]) << "job " << msg.wParam << " ran twice";
        got[msg.wParam] = true;
        EXPECT_NE(GetCurrentThreadId(), static_cast<DWORD>(msg.lParam)) << "the job ran on the caller's thread";
    }
    EXPECT_EQ(kJobs, g_runs.load());
    EXPECT_TRUE(PumpUntil([] { return LiveScriptThreadCount() == 0; }, 10000));
    EXPECT_EQ(0u, DeleteLiveScriptThreads());
    EXPECT_EQ(kJobs, g_deletions.load()) << "a job was deleted twice or not at all";
}

TEST_F(BaseThreadTest, AfterTheQuitSignalEndedJobsWaitForShutdownWhichDeletesThem) {
    ReportWindow window;
    CHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE running = nullptr;
    ASSERT_TRUE(TestJob::Start(window.hwnd(), 1, release.Get(), &running));
    ASSERT_TRUE(PumpUntil([&] { return g_runs.load() == 1 && running != nullptr; }, 10000));
    CHandle runningThread(running);
    QuitSignal::Raise();
    SetEvent(release.Get());
    // The job ends, reports nothing (the windows are going) and leaves itself to shutdown.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(runningThread.Get(), 10000));
    window.Pump(200);
    EXPECT_EQ(0u, JobMessages(window));
    EXPECT_EQ(1u, LiveScriptThreadCount());
    EXPECT_EQ(0, g_deletions.load());
    EXPECT_EQ(1u, DeleteLiveScriptThreads());
    EXPECT_EQ(1, g_deletions.load());
    EXPECT_EQ(0u, LiveScriptThreadCount());
    // No job starts once the program ends; the refused one is deleted unrun.
    EXPECT_FALSE(TestJob::Start(window.hwnd(), 2));
    EXPECT_EQ(2, g_deletions.load());
    EXPECT_EQ(1, g_runs.load());
    EXPECT_EQ(0u, LiveScriptThreadCount());
}

TEST_F(BaseThreadTest, ShutdownTerminatesAJobThatDoesNotEndWithinTheStopWait) {
    ReportWindow window;
    CHandle never(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE running = nullptr;
    ASSERT_TRUE(TestJob::Start(window.hwnd(), 1, never.Get(), &running));
    ASSERT_TRUE(PumpUntil([&] { return running != nullptr; }, 10000));
    CHandle runningThread(running);
    QuitSignal::Raise();
    EXPECT_EQ(1u, DeleteLiveScriptThreads());
    EXPECT_EQ(1, g_deletions.load());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(runningThread.Get(), 5000));
    DWORD exitCode = 0;
    GetExitCodeThread(runningThread.Get(), &exitCode);
    EXPECT_EQ(base::CThread::kTerminatedExitCode, exitCode);
    window.Pump(100);
    EXPECT_EQ(0u, JobMessages(window));
}

TEST_F(BaseThreadTest, ShutdownWaitsForARunningJobThenDeletesIt) {
    ReportWindow window;
    CHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE running = nullptr;
    ASSERT_TRUE(TestJob::Start(window.hwnd(), 1, release.Get(), &running));
    ASSERT_TRUE(PumpUntil([&] { return running != nullptr; }, 10000));
    CHandle runningThread(running);
    QuitSignal::Raise();
    // Released from another thread while shutdown waits: the job ends by itself in time.
    HANDLE releaseHandle = release.Get();
    CHandle releaser(CreateThread(
        nullptr, 0,
        [](void* event) -> DWORD {
            Sleep(300);
            SetEvent(static_cast<HANDLE>(event));
            return 0;
        },
        releaseHandle, 0, nullptr));
    EXPECT_EQ(1u, DeleteLiveScriptThreads());
    DWORD exitCode = 0;
    GetExitCodeThread(runningThread.Get(), &exitCode);
    EXPECT_EQ(0u, exitCode) << "the job was terminated although it ended within the stop wait";
    EXPECT_EQ(1, g_deletions.load());
    WaitForSingleObject(releaser.Get(), 5000);
}

TEST_F(BaseThreadTest, AJobThatEndsAfterItsWindowClosedReportsNothing) {
    CHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HWND gone = nullptr;
    {
        ReportWindow window;
        gone = window.hwnd();
        ASSERT_TRUE(TestJob::Start(gone, 1, release.Get()));
    }
    ASSERT_FALSE(IsWindow(gone));
    SetEvent(release.Get());
    ASSERT_TRUE(PumpUntil([] { return g_deletions.load() == 1; }, 10000));
    EXPECT_EQ(1, g_runs.load());
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, kJobMessage, kJobMessage, PM_REMOVE));
}

TEST_F(BaseThreadTest, JobsLaunchedFromManyThreadsWhileTheProgramEndsAreEachDeletedOnce) {
    // Jobs start jobs in the program (an import reports its script on a worker of its own), so
    // launches can meet shutdown from any thread. Whatever the timing, every launched job is
    // deleted exactly once (by itself or by shutdown) and every refused one by its launcher.
    std::atomic<int> launched{0}, refused{0};
    std::atomic<bool> go{false};
    constexpr int kLaunchers = 4;
    constexpr int kJobsEach = 60;
    std::vector<CHandle> launchers;
    struct Context {
        std::atomic<int>* launched;
        std::atomic<int>* refused;
        std::atomic<bool>* go;
    } context{&launched, &refused, &go};
    for (int i = 0; i < kLaunchers; ++i) {
        launchers.emplace_back(CreateThread(
            nullptr, 0,
            [](void* raw) -> DWORD {
                auto* c = static_cast<Context*>(raw);
                while (!c->go->load()) Sleep(0);
                for (int j = 0; j < kJobsEach; ++j) {
                    if (TestJob::Start(nullptr, j)) {
                        ++*c->launched;
                    } else {
                        ++*c->refused;
                    }
                    if (j % 8 == 0) Sleep(1);
                }
                return 0;
            },
            &context, 0, nullptr));
    }
    go = true;
    // The program ends while the launchers are in full swing.
    ASSERT_TRUE(PumpUntil([&] { return launched.load() >= 20; }, 60000));
    QuitSignal::Raise();
    DeleteLiveScriptThreads();
    for (CHandle& launcher : launchers) ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(launcher.Get(), 60000));
    DeleteLiveScriptThreads();  // none can have been launched after the quit signal
    EXPECT_EQ(kLaunchers * kJobsEach, launched.load() + refused.load());
    EXPECT_EQ(0u, LiveScriptThreadCount());
    EXPECT_EQ(launched.load() + refused.load(), g_deletions.load());
    // A job launched just before shutdown may be stopped before it ran (the stop wins over the
    // wake); a refused one never runs.
    EXPECT_LE(g_runs.load(), launched.load());
    RecordProperty("refused", refused.load());
}
