// base::CThread: states, callbacks, exit codes and the bounded stop wait.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "common/thread.h"

using base::CThread;

namespace {

// The result fields and blockInEventMs are plain ints, set before NewThread starts the worker. The
// counters and callbackThread are atomic because the worker updates them while the test thread
// polls them.
class RecordingHandler : public base::IThreadEvent {
public:
    int startResult = 0;
    int eventResult = 0;
    int timeoutResult = 0;
    int endResult = 0;
    DWORD blockInEventMs = 0;
    std::atomic<int> starts{0}, ends{0}, events{0}, timeouts{0};
    // Holds the id of the thread that ran OnThreadStart, compared with ThreadId to show that
    // callbacks run on the CThread's own thread.
    std::atomic<DWORD> callbackThread{0};

    int OnThreadStart() override {
        callbackThread = GetCurrentThreadId();
        ++starts;
        return startResult;
    }
    int OnThreadEnd() override {
        ++ends;
        return endResult;
    }
    int OnThreadEvent() override {
        ++events;
        if (blockInEventMs) Sleep(blockInEventMs);
        return eventResult;
    }
    int OnThreadTimeout() override {
        ++timeouts;
        return timeoutResult;
    }
};

// Polls every 1 ms and returns false once the deadline passes. GetTickCount64 advances in steps of
// several milliseconds, so the deadline is approximate.
template <typename Predicate>
bool WaitUntil(Predicate done, DWORD timeoutMs = 3000) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!done()) {
        if (GetTickCount64() > deadline) return false;
        Sleep(1);
    }
    return true;
}

// The handle is duplicated because destroying the CThread may close its own handle. reset runs the
// destructor with its stop wait. A thread still running after 5 s would report STILL_ACTIVE, 259,
// as its code.
DWORD ExitCodeAfterDestruction(std::unique_ptr<CThread>& thread) {
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), thread->ThreadHandle(), GetCurrentProcess(), &copy, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    thread.reset();
    WaitForSingleObject(copy, 5000);
    DWORD code = 0;
    GetExitCodeThread(copy, &code);
    CloseHandle(copy);
    return code;
}

}  // namespace

TEST(Thread, StatesFollowTheLifecycle) {
    RecordingHandler handler;
    handler.endResult = 17;
    // As the tests use it, NewThread takes the handler, whether to start suspended, the period in
    // ms, and whether the destructor uses the short stop wait.
    std::unique_ptr<CThread> thread = CThread::NewThread(handler, true, 10, false);
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->State(), CThread::kSuspended);
    EXPECT_NE(thread->ThreadId(), 0u);
    // With a 10 ms period a running thread would have had about five timeouts in 50 ms, so zero
    // starts proves it is held.
    Sleep(50);
    EXPECT_EQ(handler.starts.load(), 0) << "a suspended thread runs nothing";

    EXPECT_TRUE(thread->Resume());
    EXPECT_EQ(thread->State(), CThread::kRunning);
    EXPECT_FALSE(thread->Resume()) << "only a suspended thread is resumed";
    ASSERT_TRUE(WaitUntil([&] { return handler.timeouts.load() >= 3; }));
    EXPECT_EQ(handler.callbackThread.load(), thread->ThreadId());

    EXPECT_TRUE(thread->Notify());
    ASSERT_TRUE(WaitUntil([&] { return handler.events.load() == 1; }));

    // RequestStop asks and returns at once. The loop finishes on its next wake, which is why the
    // state is awaited.
    EXPECT_TRUE(thread->RequestStop());
    ASSERT_TRUE(WaitUntil([&] { return thread->State() == CThread::kLoopFinished; }));
    // A second RequestStop on a finished loop still returns true and does not move the state back
    // to kStopRequested.
    EXPECT_TRUE(thread->RequestStop());
    EXPECT_EQ(thread->State(), CThread::kLoopFinished) << "a finished loop stays finished";
    // OnThreadEnd's result, 17, becomes the thread's exit code.
    EXPECT_EQ(ExitCodeAfterDestruction(thread), 17u);
    EXPECT_EQ(handler.ends.load(), 1);
}

TEST(Thread, PeriodIsInForceFromTheFirstWait) {
    RecordingHandler handler;
    std::unique_ptr<CThread> thread = CThread::NewThread(handler, false, 200, false);
    ASSERT_TRUE(thread);
    EXPECT_EQ(thread->PeriodMs(), 200u);
    Sleep(100);
    // At 100 ms into a 200 ms period no timeout may have fired yet, so the first wait already uses
    // the full period.
    EXPECT_EQ(handler.timeouts.load(), 0);
    ASSERT_TRUE(WaitUntil([&] { return handler.timeouts.load() >= 1; }));
    thread->RequestStop();
}

TEST(Thread, ANewPeriodCountsFromTheNextWait) {
    RecordingHandler handler;
    // A period far beyond the test: only the wake below can start the turns that follow.
    std::unique_ptr<CThread> thread = CThread::NewThread(handler, false, 600000, false);
    ASSERT_TRUE(thread);
    thread->SetPeriod(5);
    EXPECT_EQ(thread->PeriodMs(), 5u);
    EXPECT_TRUE(thread->Notify());  // ends the long wait under way
    ASSERT_TRUE(WaitUntil([&] { return handler.events.load() == 1 && handler.timeouts.load() >= 3; }, 10000))
        << "the short period did not take over after the wake";
    thread->RequestStop();
}

// A start result of -1 ends the thread at once with exit code 2. Neither OnThreadTimeout nor
// OnThreadEnd runs.
TEST(Thread, StartRefusalEndsTheThreadWithCodeTwoAndNoEndCallback) {
    RecordingHandler handler;
    handler.startResult = -1;
    std::unique_ptr<CThread> thread = CThread::NewThread(handler, false, 5, false);
    ASSERT_TRUE(thread);
    ASSERT_TRUE(WaitUntil([&] { return thread->State() == CThread::kLoopFinished; }));
    // 30 ms is six 5 ms periods, enough for a stray timeout to show if the loop had been entered.
    Sleep(30);
    EXPECT_EQ(handler.timeouts.load(), 0);
    EXPECT_EQ(ExitCodeAfterDestruction(thread), 2u);
    EXPECT_EQ(handler.ends.load(), 0);
}

TEST(Thread, CallbackResultMinusOneLeavesTheLoop) {
    struct Case {
        bool viaEvent;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        RecordingHandler handler;
        handler.endResult = 5;
        (c.viaEvent ? handler.eventResult : handler.timeoutResult) = -1;
        // The event case uses a 60 s period so only Notify can trigger the callback. The timeout
        // case uses 5 ms.
        std::unique_ptr<CThread> thread = CThread::NewThread(handler, false, c.viaEvent ? 60000 : 5, false);
        ASSERT_TRUE(thread);
        if (c.viaEvent) thread->Notify();
        ASSERT_TRUE(WaitUntil([&] { return thread->State() == CThread::kLoopFinished; }));
        EXPECT_EQ(ExitCodeAfterDestruction(thread), 5u);
        EXPECT_EQ(handler.ends.load(), 1);
        // Exactly one callback ran, so the loop did not wait again after the -1.
        EXPECT_EQ(c.viaEvent ? handler.events.load() : handler.timeouts.load(), 1);
    }
}

TEST(Thread, StuckThreadIsTerminatedAfterTheShortStopWait) {
    RecordingHandler handler;
    // The event callback blocks for 10 s, far beyond the short stop wait, so the destructor must
    // terminate the thread.
    handler.blockInEventMs = 10000;
    std::unique_ptr<CThread> thread = CThread::NewThread(handler, false, 1000, true);
    ASSERT_TRUE(thread);
    thread->Notify();
    ASSERT_TRUE(WaitUntil([&] { return handler.events.load() == 1; }));
    thread->RequestStop();
    // The state is kStopRequested, not kLoopFinished, while the callback is still blocked.
    EXPECT_EQ(thread->State(), CThread::kStopRequested);
    const ULONGLONG start = GetTickCount64();
    const DWORD code = ExitCodeAfterDestruction(thread);
    const ULONGLONG waited = GetTickCount64() - start;
    // A terminated thread reports kTerminatedExitCode. The elapsed 90 to 1500 ms bounds the short
    // wait from both sides, and OnThreadEnd never ran.
    EXPECT_EQ(code, CThread::kTerminatedExitCode);
    EXPECT_GE(waited, 90u);
    EXPECT_LT(waited, 1500u);
    EXPECT_EQ(handler.ends.load(), 0);
}

TEST(Thread, NormalStopWaitLetsASlowThreadFinish) {
    RecordingHandler handler;
    handler.blockInEventMs = 1000;  // longer than the short wait, shorter than the normal one
    handler.endResult = 8;
    std::unique_ptr<CThread> thread = CThread::NewThread(handler, false, 1000, false);
    ASSERT_TRUE(thread);
    thread->Notify();
    ASSERT_TRUE(WaitUntil([&] { return handler.events.load() == 1; }));
    thread->RequestStop();
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(ExitCodeAfterDestruction(thread), 8u);
    // Destruction took at least 500 ms, so the normal wait really waited for the 1000 ms callback
    // instead of terminating it.
    EXPECT_GE(GetTickCount64() - start, 500u);
    EXPECT_EQ(handler.ends.load(), 1);
}

TEST(Thread, DestroyingARunningThreadStopsItFirst) {
    // Owners are meant to call RequestStop; one that forgets must not leave a thread running on a
    // freed object.
    RecordingHandler handler;
    handler.endResult = 3;
    // Destroying without RequestStop still stops the loop normally, so OnThreadEnd runs and its 3
    // is the exit code.
    std::unique_ptr<CThread> thread = CThread::NewThread(handler, false, 5, false);
    ASSERT_TRUE(thread);
    ASSERT_TRUE(WaitUntil([&] { return handler.timeouts.load() >= 1; }));
    EXPECT_EQ(ExitCodeAfterDestruction(thread), 3u);
    EXPECT_EQ(handler.ends.load(), 1);

    RecordingHandler suspendedHandler;
    // A thread destroyed while still suspended ends with exit code 0.
    std::unique_ptr<CThread> suspended = CThread::NewThread(suspendedHandler, true, 5, false);
    ASSERT_TRUE(suspended);
    EXPECT_EQ(ExitCodeAfterDestruction(suspended), 0u);
}

TEST(Thread, TerminationIsAnnouncedOnTheDebugOutput) {
    // Run a helper process under this process as its debugger and collect its debug texts.
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string commandLine = "\"" + std::string(path) + "\" --child terminate-thread";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    // DEBUG_ONLY_THIS_PROCESS makes this process the helper's debugger, so its OutputDebugString
    // texts arrive here as debug events.
    ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS,
                               nullptr, nullptr, &startup, &info));
    std::string texts;
    DWORD exitCode = 0;
    bool running = true;
    while (running) {
        DEBUG_EVENT event = {};
        // Waits up to 20 s per event. A break here leaves running true, which the check below
        // reports.
        if (!WaitForDebugEvent(&event, 20000)) break;
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
            case OUTPUT_DEBUG_STRING_EVENT: {
                const OUTPUT_DEBUG_STRING_INFO& text = event.u.DebugString;
                // Only ANSI texts are collected, and the announcement is looked for among them.
                if (!text.fUnicode) {
                    std::string buffer(text.nDebugStringLength, '\0');
                    SIZE_T read = 0;
                    // The reported length includes the terminating zero, which is dropped so the
                    // texts join without it.
                    ReadProcessMemory(info.hProcess, text.lpDebugStringData, &buffer[0], buffer.size(),
                                      &read);
                    buffer.resize(read);
                    if (!buffer.empty() && buffer.back() == '\0') buffer.pop_back();
                    texts += buffer;
                }
                break;
            }
            case EXCEPTION_DEBUG_EVENT:
                // The breakpoint the system raises when a debugged process starts is continued.
                // Any other exception is passed back to the helper's own handling.
                if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) {
                    status = DBG_EXCEPTION_NOT_HANDLED;
                }
                break;
            case CREATE_PROCESS_DEBUG_EVENT:
                // The debugger receives these file handles and must close them itself.
                if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
                break;
            case LOAD_DLL_DEBUG_EVENT:
                if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
                break;
            case EXIT_PROCESS_DEBUG_EVENT:
                exitCode = event.u.ExitProcess.dwExitCode;
                running = false;
                break;
            default:
                break;
        }
        // Every event must be continued, or the helper stays frozen.
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    EXPECT_FALSE(running) << "the helper did not end";
    // The helper's process exit code is the exit code of the thread it had destroyed, so it must
    // equal kTerminatedExitCode.
    EXPECT_EQ(exitCode, CThread::kTerminatedExitCode);
    EXPECT_NE(texts.find("\n!!!warning TerminateThread!!!!\n"), std::string::npos) << texts;
}
