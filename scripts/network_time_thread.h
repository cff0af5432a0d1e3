// CGetNetworkTimeThread: asks the enterprise service for its time, for the life of the process,
// and tells the controller window (message 3128) when the time has been unavailable for a long run
// of attempts (wParam 0, again after every further failed attempt) and when it is available again
// after such a run (wParam 1). The first attempt comes one period after the start, every later one
// ten seconds after the one before; the loop ends when the quit signal is raised.
//
// Not a CBaseThread: it is its own handler and is never deleted while the process runs. The
// program starts its one instance with StartNetworkTimeThread (the task store does, when it is
// created); tests build their own with other periods, a time source and a target.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "common/thread.h"

class CGetNetworkTimeThread : public base::IThreadEvent {
public:
    struct Settings {
        uint32_t firstPeriodMs = 1000;   // until the first attempt
        uint32_t periodMs = 10000;       // between later attempts
        int failureLimit = 360;          // failed attempts in a row that count as "unavailable"
        // The service time as text, empty when there is none (default: "DES_GetDateTime").
        std::function<std::string()> queryTime;
        // Where 3128 goes (default: the registered controller window).
        std::function<HWND()> target;
    };

    // Creates the thread suspended, then resumes and wakes it.
    explicit CGetNetworkTimeThread(Settings settings);
    // Stops the thread and waits for it (tests; the program never deletes its instance).
    ~CGetNetworkTimeThread() override;

    int OnThreadStart() override { return 0; }
    int OnThreadEnd() override { return 0; }
    int OnThreadEvent() override { return 0; }  // the wake does nothing
    // One attempt; -1 once the quit signal is raised.
    int OnThreadTimeout() override;

    bool IsStarted() const { return thread_ != nullptr; }
    // The loop has ended (after the quit signal).
    bool HasEnded() const { return thread_ == nullptr || thread_->State() == base::CThread::kLoopFinished; }

    // The service time through the program's HTTP client: the plaintext of "DES_GetDateTime", empty
    // when the transfer fails or the answer does not decipher.
    static std::string QueryServiceTime();

private:
    Settings settings_;
    std::unique_ptr<base::CThread> thread_;
    int failures_ = 0;  // failed attempts in a row (up to the limit); used by the thread alone
};

// Starts the program's one network-time thread on its first call; later calls do nothing.
void StartNetworkTimeThread();
