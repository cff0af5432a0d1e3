#include "common/thread.h"

#include "common/thread_start.h"

namespace base {

CThread::CThread(IThreadEvent& handler, uint32_t periodMs, bool shortStopWait)
    : handler_(handler), periodMs_(periodMs), shortStopWait_(shortStopWait) {}

std::unique_ptr<CThread> CThread::NewThread(IThreadEvent& handler, bool startSuspended, uint32_t periodMs,
                                            bool shortStopWait) {
    std::unique_ptr<CThread> thread(new CThread(handler, periodMs, shortStopWait));
    thread->stopEvent_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    thread->wakeEvent_.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!thread->stopEvent_.IsOpen() || !thread->wakeEvent_.IsOpen()) {
        thread->CloseHandles();
        return nullptr;
    }
    // Always created suspended, so that the state is set before the thread can look at it.
    CThread* self = thread.get();
    DWORD id = 0;
    thread->thread_ = StartThread([self] { return self->Run(); }, ThreadOptions{kStackSize, true}, &id);
    if (!thread->thread_.IsOpen()) {
        thread->CloseHandles();
        return nullptr;
    }
    thread->threadId_ = id;
    thread->state_ = kSuspended;
    if (!startSuspended) thread->Resume();
    return thread;
}

bool CThread::Resume() {
    int expected = kSuspended;
    if (!state_.compare_exchange_strong(expected, kRunning)) return false;
    return ResumeThread(thread_.Get()) != static_cast<DWORD>(-1);
}

bool CThread::Notify() {
    return wakeEvent_.IsOpen() && SetEvent(wakeEvent_.Get()) != FALSE;
}

bool CThread::RequestStop() {
    if (!stopEvent_.IsOpen() || !SetEvent(stopEvent_.Get())) return false;
    int current = state_.load();
    while (current != kLoopFinished && !state_.compare_exchange_weak(current, kStopRequested)) {
    }
    return true;
}

unsigned CThread::Run() {
    if (handler_.OnThreadStart() == -1) {
        state_ = kLoopFinished;
        return kStartRefusedExitCode;
    }
    const HANDLE events[2] = {stopEvent_.Get(), wakeEvent_.Get()};  // stop first: it wins when both are set
    for (;;) {
        const DWORD result = WaitForMultipleObjects(2, events, FALSE, periodMs_.load());
        int outcome = 0;
        if (result == WAIT_OBJECT_0 + 1) {
            outcome = handler_.OnThreadEvent();
        } else if (result == WAIT_TIMEOUT) {
            outcome = handler_.OnThreadTimeout();
        } else {
            break;  // stop event, or a wait that failed
        }
        if (outcome == -1) break;
    }
    state_ = kLoopFinished;
    return static_cast<unsigned>(handler_.OnThreadEnd());
}

// Owners call RequestStop before destroying. A thread that is still running when its object goes
// away would go on using the freed object and its closed handles, so every created thread is
// stopped and waited for here (bounded), not only one in state 3. Called on the thread itself the
// wait is skipped: it would only time out and terminate the caller.
CThread::~CThread() {
    if (state_.load() == kNotCreated || !thread_.IsOpen()) {
        CloseHandles();
        return;
    }
    if (GetCurrentThreadId() != threadId_.load()) {
        if (state_.load() == kSuspended) Resume();
        if (state_.load() == kRunning) RequestStop();
        const DWORD waitMs = shortStopWait_ ? 100 : 3000;
        if (WaitForSingleObject(thread_.Get(), waitMs) == WAIT_TIMEOUT) {
            OutputDebugStringA("\n!!!warning TerminateThread!!!!\n");
            TerminateThread(thread_.Get(), kTerminatedExitCode);
            WaitForSingleObject(thread_.Get(), 1000);
        }
    }
    CloseHandles();
}

void CThread::CloseHandles() {
    thread_.Reset();
    stopEvent_.Reset();
    wakeEvent_.Reset();
    threadId_ = 0;
}

}  // namespace base
