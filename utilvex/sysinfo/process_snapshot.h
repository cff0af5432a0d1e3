// CThreadGetProcessInfo: the library's one holder of the process list (inside utilvex only).
//
// Every request refreshes the list from a new system snapshot under `listLock` and reads what it
// needs before letting go, so callers on many threads never see a list half written. The holder
// can also refresh the list once a second on a thread of its own; nothing in the library starts
// that thread, and StopProcess32CheckThead (or unloading the library) stops it.
#pragma once

#include <windows.h>
#include <tlhelp32.h>

#include <functional>
#include <vector>

#include "frame/thread_base.h"

class CThreadGetProcessInfo : public CThreadBase {
public:
    CThreadGetProcessInfo();
    ~CThreadGetProcessInfo() override;

    // Starts the once-a-second refresh; 0 when started, 1 when it runs already or cannot start.
    int Start() override;
    // Sets the stop flag and, when the thread runs, waits in steps of 100 ms until its loop
    // reports its end; 1.
    int StopAndWait() override;

    // Refreshes the list and hands it to `use` while the lock is held.
    void WithFreshList(const std::function<void(const std::vector<PROCESSENTRY32W>&)>& use);

    // The library's holder, constructed at load and destroyed at unload.
    static CThreadGetProcessInfo& Instance();

    // A snapshot of every process the system lists, the first entry included; empty on failure.
    static std::vector<PROCESSENTRY32W> TakeSnapshot();

protected:
    void Run() override;

private:
    CRITICAL_SECTION listLock;
    std::vector<PROCESSENTRY32W> processList;
    volatile LONG runFinished = 0;
};
