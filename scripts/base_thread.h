// CBaseThread: the one-shot worker of the script side. Everything there that waits on the network
// or on the phone connection runs as a small job class derived from it: created with its inputs
// (CBaseThread::Launch), it runs its job once on a base::CThread of its own, reports the outcome to
// a window with a window message and deletes itself. The creator keeps no reference; results
// arrive only as messages (scripts/script_messages.h).
//
// Every live job is listed in the process-wide thread registry. A job that ends while the program
// runs removes itself from the registry and deletes itself. Once the quit signal is raised (or the
// registry is being closed) an ending job leaves itself alone: shutdown deletes every job still
// listed (DeleteLiveScriptThreads), waiting for its thread (base::CThread, 3 s, then terminated).
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <utility>

#include "common/thread.h"

class CBaseThread : public base::IThreadEvent {
public:
    // Period of the job's thread; the job runs at once on the wake signal, never on the period.
    static constexpr uint32_t kPeriodMs = 1000;

    // Takes a newly created job, lists it and runs it on its thread. False when the quit signal is
    // raised or the thread could not be made: the job is deleted unrun and reports nothing.
    static bool Launch(std::unique_ptr<CBaseThread> job);

    int OnThreadStart() override { return 0; }
    // Deletes the object unless the quit signal is raised (see the header comment).
    int OnThreadEnd() override;
    // Runs the job once; -1 ends the thread's loop after it.
    int OnThreadEvent() override;
    int OnThreadTimeout() override { return 0; }
    // Destroys the thread (waited for unless it is the caller) and leaves the registry.
    ~CBaseThread() override;

    CBaseThread(const CBaseThread&) = delete;
    CBaseThread& operator=(const CBaseThread&) = delete;

protected:
    // Creates the thread suspended (period kPeriodMs, normal stop wait); Launch lists the object
    // and starts it.
    CBaseThread();

    // The job, on the object's own thread.
    virtual void RunJob() = 0;

    // Whether a result may still be reported to `window`: the quit signal is not raised and the
    // window exists. A job reports nothing after the quit signal: the windows are going.
    static bool MayReport(HWND window);
    // Posts the message when MayReport holds; false when nothing was posted.
    static bool Report(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    friend size_t DeleteLiveScriptThreads();

    std::unique_ptr<base::CThread> thread_;  // owned; null when it could not be made
};

// Shutdown (when the controller window object is deleted): deletes every job still listed, each
// after its thread ended or was terminated, and returns how many. New jobs are refused while it
// runs. Jobs that end meanwhile leave themselves to it.
size_t DeleteLiveScriptThreads();

// The number of listed jobs (running, or ended after the quit signal and waiting for shutdown).
size_t LiveScriptThreadCount();
