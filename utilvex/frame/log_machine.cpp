// IsLogMachine: the library logs of a few listed machines are always on, so that their problems
// can be followed without asking the user to create Log\config.txt.
#include "frame/log_machine.h"

#include <atomic>

#include "utilvex/registry.h"
#include "utilvex_log_machines.h"  // generated: kLogMachineIds[] from the build's configuration

int IsListedLogMachine(const CString& machineId) {
    if (machineId.IsEmpty()) return 0;
    for (const wchar_t* id : kLogMachineIds) {
        if (id && machineId == id) return 1;
    }
    return 0;
}

int IsLogMachine() {
    // Filled on first use without a lock: concurrent first callers compute the same value.
    static std::atomic<int> cached{-1};
    int known = cached.load();
    if (known >= 0) return known;

    CString machineId;
    CRegedit::ReadSZ(HKEY_LOCAL_MACHINE, L"SOFTWARE\\vorn", L"USER_GUID", machineId, 0);
    int result = IsListedLogMachine(machineId);
    cached.store(result);
    return result;
}
