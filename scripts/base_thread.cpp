#include "scripts/base_thread.h"

#include <mutex>
#include <set>
#include <vector>

#include "common/quit_signal.h"

namespace {

// The process-wide list of live jobs, created on first use and never destroyed (jobs may end
// while the process exits).
struct ThreadRegistry {
    std::mutex lock;
    std::set<CBaseThread*> jobs;  // not owned: each job deletes itself, or shutdown deletes it
    bool closing = false;         // DeleteLiveScriptThreads runs: ending jobs leave themselves to it
};

ThreadRegistry& Registry() {
    static ThreadRegistry* registry = new ThreadRegistry();
    return *registry;
}

}  // namespace

CBaseThread::CBaseThread() {
    // Listed only once launched: a job refused by Launch is deleted by its creator alone.
    thread_ = base::CThread::NewThread(*this, true, kPeriodMs, false);
}

CBaseThread::~CBaseThread() {
    // Waits for the thread unless this runs on it (a job deleting itself at its end).
    thread_.reset();
    ThreadRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.jobs.erase(this);
}

bool CBaseThread::Launch(std::unique_ptr<CBaseThread> job) {
    if (!job || !job->thread_) return false;
    ThreadRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Refused jobs are deleted here, unlisted; their thread never runs the job.
    if (registry.closing || QuitSignal::IsRaised()) return false;
    registry.jobs.insert(job.get());
    // From here the job belongs to its thread (or to shutdown, which cannot take it before it is
    // running: the lock is held until then).
    CBaseThread* running = job.release();
    running->thread_->Resume();
    running->thread_->Notify();
    return true;
}

int CBaseThread::OnThreadEvent() {
    RunJob();
    return -1;
}

int CBaseThread::OnThreadEnd() {
    {
        ThreadRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.lock);
        if (registry.closing || QuitSignal::IsRaised()) return 0;  // shutdown deletes this object
        // Not listed: a job refused by Launch, being deleted by its creator.
        if (registry.jobs.erase(this) == 0) return 0;
    }
    delete this;  // on its own thread: base::CThread skips the wait for itself
    return 0;
}

bool CBaseThread::MayReport(HWND window) {
    return !QuitSignal::IsRaised() && window != nullptr && IsWindow(window);
}

bool CBaseThread::Report(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return MayReport(window) && PostMessageA(window, message, wParam, lParam) != FALSE;
}

size_t DeleteLiveScriptThreads() {
    ThreadRegistry& registry = Registry();
    std::vector<CBaseThread*> jobs;
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        registry.closing = true;
        jobs.assign(registry.jobs.begin(), registry.jobs.end());
    }
    // Ask every thread to stop first, so that the waits below overlap.
    for (CBaseThread* job : jobs)
        if (job->thread_) job->thread_->RequestStop();
    for (CBaseThread* job : jobs) {
        // The thread goes first (waited for, or terminated), then the job it was running: the
        // derived object's fields must outlive the job's last step.
        job->thread_.reset();
        delete job;
    }
    std::lock_guard<std::mutex> guard(registry.lock);
    registry.closing = false;
    return jobs.size();
}

size_t LiveScriptThreadCount() {
    ThreadRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    return registry.jobs.size();
}
