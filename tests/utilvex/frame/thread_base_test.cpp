// CThreadBase: start, stop with and without waiting, restart, and an object destroyed while its
// thread still runs.
#include <gtest/gtest.h>

#include <atomic>

#include "frame/thread_base.h"

namespace {

// What a worker did, kept outside the worker so that it can be read after the worker is gone.
struct Trace {
    std::atomic<int> begins{0}, runs{0}, ends{0};
    HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);    // set by OnEnd
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // lets a blocked Run return
    HANDLE inRun = CreateEventW(nullptr, TRUE, FALSE, nullptr);    // set when Run starts
    ~Trace() {
        CloseHandle(ended);
        CloseHandle(release);
        CloseHandle(inRun);
    }
};

// Polls the stop flag until asked to stop.
class PollingWorker : public CThreadBase {
public:
    explicit PollingWorker(Trace* trace) : trace_(trace) {}
    ~PollingWorker() override { StopAndWait(); }

protected:
    void OnBegin() override { ++trace_->begins; }
    void Run() override {
        ++trace_->runs;
        SetEvent(trace_->inRun);
        while (!StopRequested()) Sleep(1);
    }
    void OnEnd() override {
        ++trace_->ends;
        SetEvent(trace_->ended);
    }

private:
    Trace* trace_;  // borrowed
};

// Returns at once: the thread ends by itself.
class OneShotWorker : public PollingWorker {
public:
    using PollingWorker::PollingWorker;

protected:
    void Run() override {}
};

// Blocks until released, touching nothing of the object afterwards; its destructor does not
// stop the thread, which is the case the destroyed flag covers.
class BlockedWorker : public CThreadBase {
public:
    explicit BlockedWorker(Trace* trace) : trace_(trace) {}

protected:
    void Run() override {
        Trace* trace = trace_;
        SetEvent(trace->inRun);
        WaitForSingleObject(trace->release, INFINITE);
        ++trace->runs;
    }
    void OnEnd() override { ++trace_->ends; }

private:
    Trace* trace_;  // borrowed
};

}  // namespace

TEST(CThreadBase, StopAndWaitNeverStartedReturnsOneAtOnce) {
    Trace trace;
    PollingWorker worker(&trace);
    EXPECT_EQ(1, worker.StopAndWait());
    EXPECT_EQ(1, worker.StopNoWait());
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(0, trace.begins.load());
}

TEST(CThreadBase, StartRunsBeginRunEndAndStopAndWaitWaits) {
    Trace trace;
    PollingWorker worker(&trace);
    ASSERT_EQ(0, worker.Start());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(trace.inRun, 5000));
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_EQ(1, worker.Start());  // already held: nothing new
    EXPECT_EQ(1, worker.StopAndWait());
    // The wait covered the whole thread: OnEnd has run by now.
    EXPECT_EQ(1, trace.begins.load());
    EXPECT_EQ(1, trace.runs.load());
    EXPECT_EQ(1, trace.ends.load());
    EXPECT_FALSE(worker.IsRunning());
}

TEST(CThreadBase, StopNoWaitSignalsAndReleasesWithoutWaiting) {
    Trace trace;
    PollingWorker worker(&trace);
    ASSERT_EQ(0, worker.Start());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(trace.inRun, 5000));
    EXPECT_EQ(1, worker.StopNoWait());
    EXPECT_FALSE(worker.IsRunning());
    // The thread still sees the stop and finishes on its own.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(trace.ended, 5000));
}

TEST(CThreadBase, AThreadThatEndsByItselfReleasesItsHandleAndCanBeStartedAgain) {
    Trace trace;
    OneShotWorker worker(&trace);
    ASSERT_EQ(0, worker.Start());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(trace.ended, 5000));
    for (int i = 0; i < 500 && worker.IsRunning(); ++i) Sleep(2);
    EXPECT_FALSE(worker.IsRunning());
    ResetEvent(trace.ended);
    ASSERT_EQ(0, worker.Start());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(trace.ended, 5000));
    EXPECT_EQ(2, trace.begins.load());
    EXPECT_EQ(1, worker.StopAndWait());
}

TEST(CThreadBase, DestroyedWhileRunningSkipsTheRemainingSteps) {
    Trace trace;
    auto* worker = new BlockedWorker(&trace);
    ASSERT_EQ(0, worker->Start());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(trace.inRun, 5000));
    delete worker;  // marks destroyed; neither stops nor waits
    SetEvent(trace.release);
    for (int i = 0; i < 500 && trace.runs.load() == 0; ++i) Sleep(2);
    ASSERT_EQ(1, trace.runs.load());
    Sleep(50);  // room for a wrongly called OnEnd to show
    EXPECT_EQ(0, trace.ends.load());
}
