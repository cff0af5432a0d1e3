// CWorkThread: a worker thread with a FIFO of items. Any thread appends; the worker takes all
// waiting items in one pass, in order, and hands each to Process and then Release.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <vector>

#include "common/handle.h"

// Base of the queued items; a queue owns its items from Append until Release.
struct WorkItem {
    virtual ~WorkItem() = default;
};

class CWorkThread {
public:
    // Creates the event (auto-reset, clear) and starts the thread at once.
    CWorkThread();
    // Stops the worker (see Stop) and drops the items still queued without processing them.
    virtual ~CWorkThread();

    CWorkThread(const CWorkThread&) = delete;
    CWorkThread& operator=(const CWorkThread&) = delete;

    // Adds the item at the end and wakes the worker. Never waits for the worker's processing.
    void Append(std::unique_ptr<WorkItem> item);

protected:
    // Run on the worker thread for each item, outside the lock. The base does nothing.
    virtual void Process(WorkItem& item);
    // Run after Process; takes the item over. The base lets it go (deletes it).
    virtual void Release(std::unique_ptr<WorkItem> item);

    // Sets the stop flag and the event, waits for the thread without limit (terminating it only if
    // the wait itself fails) and drops what is still queued. A derived class calls this first in
    // its destructor, so that Process never runs on a half-destroyed object. Idempotent.
    void Stop();

private:
    void Run();

    volatile LONG stop_ = 0;
    CHandle wake_;  // auto-reset
    CHandle thread_;
    std::mutex lock_;  // guards items_ only; the worker processes outside it
    std::vector<std::unique_ptr<WorkItem>> items_;
};
