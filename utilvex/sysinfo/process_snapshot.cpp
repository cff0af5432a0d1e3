/*
 * Keeps the one process list behind a critical section. Each WithFreshList call replaces the list
 * with a new snapshot and runs the caller's function on it before unlocking. The optional Run loop
 * swaps in a new snapshot about once a second. Start clears runFinished, Run sets it as its last
 * step, and StopAndWait waits on it. The destructor stops the loop before deleting the lock, which
 * Run takes until it ends.
 */
#include "sysinfo/process_snapshot.h"

#include "frame/file_io.h"

CThreadGetProcessInfo::CThreadGetProcessInfo() {
    InitializeCriticalSection(&listLock);
}

CThreadGetProcessInfo::~CThreadGetProcessInfo() {
    StopAndWait();
    EnterCriticalSection(&listLock);
    processList.clear();
    LeaveCriticalSection(&listLock);
    DeleteCriticalSection(&listLock);
}

std::vector<PROCESSENTRY32W> CThreadGetProcessInfo::TakeSnapshot() {
    std::vector<PROCESSENTRY32W> list;
    utilvex::ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Valid()) return list;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
         more = Process32NextW(snapshot.Get(), &entry)) {
        list.push_back(entry);
        entry.dwSize = sizeof(entry);
    }
    return list;
}

void CThreadGetProcessInfo::WithFreshList(
    const std::function<void(const std::vector<PROCESSENTRY32W>&)>& use) {
    EnterCriticalSection(&listLock);
    processList = TakeSnapshot();
    use(processList);
    LeaveCriticalSection(&listLock);
}

void CThreadGetProcessInfo::Run() {
    while (!StopRequested()) {
        std::vector<PROCESSENTRY32W> fresh = TakeSnapshot();
        EnterCriticalSection(&listLock);
        // The snapshot is taken outside the lock, so readers wait only for this swap.
        processList.swap(fresh);
        LeaveCriticalSection(&listLock);
        // Twenty sleeps of 50 ms make one second, and the stop flag is checked between them, so a
        // stop is seen within about 50 ms.
        for (int slept = 0; slept < 1000 && !StopRequested(); slept += 50) Sleep(50);
    }
    InterlockedExchange(&runFinished, 1);
}

int CThreadGetProcessInfo::Start() {
    if (IsRunning()) return 1;
    // Cleared before each start so that a mark left by an earlier run does not end StopAndWait's
    // wait at once.
    InterlockedExchange(&runFinished, 0);
    return CThreadBase::Start();
}

int CThreadGetProcessInfo::StopAndWait() {
    // Waits for the loop's end mark, not for the thread's exit: at unload the loader lock is
    // held, and a thread cannot finish its exit while it is.
    const bool wasRunning = IsRunning();
    CThreadBase::StopNoWait();
    if (wasRunning) {
        while (InterlockedCompareExchange(&runFinished, 0, 0) == 0) Sleep(100);
    }
    return 1;
}

CThreadGetProcessInfo& CThreadGetProcessInfo::Instance() {
    static CThreadGetProcessInfo holder;
    return holder;
}
