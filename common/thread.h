// base::CThread: a thread that waits on a stop event and a wake event with a fixed period and
// calls the callbacks of its base::IThreadEvent handler. The log writer and later the script
// workers, the network-time thread and the stream-opening thread are built on it; its thread is
// started with StartThread (common/thread_start.h), as every thread of the program.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "common/handle.h"

namespace base {

// The callbacks a base::CThread runs, all on the thread itself.
class IThreadEvent {
public:
    // Before the loop; -1 ends the thread at once with exit code 2 (OnThreadEnd is not called).
    virtual int OnThreadStart() = 0;
    // After the loop; the result is the thread's exit code.
    virtual int OnThreadEnd() = 0;
    // The wake event was signalled; -1 ends the loop.
    virtual int OnThreadEvent() = 0;
    // The period passed without a signal; -1 ends the loop.
    virtual int OnThreadTimeout() = 0;
    virtual ~IThreadEvent() = default;
};

class CThread {
public:
    enum State : int {
        kNotCreated = 0,
        kSuspended = 1,
        kRunning = 2,
        kStopRequested = 3,
        kLoopFinished = 4,
    };

    // Exit code of a thread that had to be terminated after its stop wait.
    static constexpr DWORD kTerminatedExitCode = 4444;
    // Exit code of a thread whose OnThreadStart returned -1.
    static constexpr DWORD kStartRefusedExitCode = 2;
    // Stack reserved for every thread (deliberately not a power of two).
    static constexpr unsigned kStackSize = 256000;

    // Creates both events and the thread. The period (milliseconds) is in force before the thread
    // first runs. Returns nullptr (and leaves nothing open) when an event or the thread cannot be
    // created. `handler` is borrowed and must outlive the returned object.
    static std::unique_ptr<CThread> NewThread(IThreadEvent& handler, bool startSuspended, uint32_t periodMs,
                                              bool shortStopWait);

    // Waits for the thread to end (100 ms with shortStopWait, else 3000 ms) and terminates it with
    // exit code 4444 when it does not; see the .cpp for the states.
    virtual ~CThread();

    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // A thread in state 1 is resumed and goes to state 2; otherwise nothing. Any thread may call.
    bool Resume();
    // Signals the wake event.
    bool Notify();
    // Signals the stop event; the state becomes 3 unless the loop already finished (4).
    bool RequestStop();

    int State() const { return state_.load(); }
    DWORD ThreadId() const { return threadId_.load(); }
    // The system thread handle, owned by this object (duplicate it to keep it longer).
    HANDLE ThreadHandle() const { return thread_.Get(); }
    uint32_t PeriodMs() const { return periodMs_.load(); }
    // Changes the wait time per loop turn from the next turn on (a wait under way keeps its own).
    // Any thread may call; the network-time thread lengthens its own period this way.
    void SetPeriod(uint32_t periodMs) { periodMs_.store(periodMs); }

private:
    CThread(IThreadEvent& handler, uint32_t periodMs, bool shortStopWait);
    unsigned Run();
    void CloseHandles();

    IThreadEvent& handler_;  // borrowed
    std::atomic<uint32_t> periodMs_;
    const bool shortStopWait_;
    std::atomic<DWORD> threadId_{0};
    std::atomic<int> state_{kNotCreated};
    CHandle thread_;
    CHandle stopEvent_;  // auto-reset
    CHandle wakeEvent_;  // auto-reset
};

}  // namespace base
