// CProcess32Info: finding processes, their paths, parents, windows and loaded modules.
#include <windows.h>
// After windows.h, which they need.
#include <psapi.h>

#include "frame/encoding.h"
#include "frame/file_io.h"
#include "frame/log_printf_ex.h"
#include "sysinfo/process_snapshot.h"
#include "utilvex/process32_info.h"

namespace {

const wchar_t kProcessLog[] = L"process.log";

// The system's basic process information (the headers of the compilers name its fields
// differently, so the layout is written out here).
struct BasicProcessInformation {
    // Field order and sizes must match the system's layout, because the query fills this block
    // byte for byte and is told its size.
    LONG exitStatus;
    void* pebBaseAddress;
    ULONG_PTR affinityMask;
    LONG basePriority;
    ULONG_PTR uniqueProcessId;
    ULONG_PTR inheritedFromUniqueProcessId;
};
// Information class passed to the query to ask for the block above.
const int kProcessBasicInformation = 0;

// Returns the id of the first entry whose file name equals exeName, compared with or without case
// as ignoreCase says. Returns 0 for a null name or no match.
unsigned long FindByName(const std::vector<PROCESSENTRY32W>& list, const wchar_t* exeName, bool ignoreCase) {
    if (!exeName) return 0;
    for (const PROCESSENTRY32W& entry : list) {
        bool same =
            ignoreCase ? _wcsicmp(entry.szExeFile, exeName) == 0 : wcscmp(entry.szExeFile, exeName) == 0;
        if (same) return entry.th32ProcessID;
    }
    return 0;
}

}  // namespace

// Copies a fresh list out of the holder. Returns 1 when it holds any entry, and 0 when the
// snapshot failed or was empty.
int CProcess32Info::GetList(std::vector<PROCESSENTRY32W>& list) {
    CThreadGetProcessInfo::Instance().WithFreshList(
        [&](const std::vector<PROCESSENTRY32W>& fresh) { list = fresh; });
    return list.empty() ? 0 : 1;
}

// Searches a fresh list for the id while the holder's lock is held. When the id is absent, entry
// is left as it was and 0 is returned.
int CProcess32Info::GetInfo(DWORD processId, PROCESSENTRY32W& entry) {
    int found = 0;
    CThreadGetProcessInfo::Instance().WithFreshList([&](const std::vector<PROCESSENTRY32W>& fresh) {
        for (const PROCESSENTRY32W& candidate : fresh) {
            if (candidate.th32ProcessID == processId) {
                entry = candidate;
                found = 1;
                return;
            }
        }
    });
    return found;
}

// Exact comparison, case included: "notepad.exe" does not find "Notepad.exe". Returns the first
// match's id, or 0.
unsigned long CProcess32Info::IsStartedProcess(const wchar_t* exeName) {
    unsigned long id = 0;
    CThreadGetProcessInfo::Instance().WithFreshList(
        [&](const std::vector<PROCESSENTRY32W>& fresh) { id = FindByName(fresh, exeName, false); });
    return id;
}

// A process counts as started only when its path can be read, so a running process this one may
// not open reports 0.
unsigned long CProcess32Info::IsStartedProcess(DWORD processId) {
    CString path;
    return GetProcessFilePathByPId(processId, path) ? processId : 0;
}

// Ignores case and reads its own snapshot, using neither the holder's list nor its lock.
unsigned long CProcess32Info::IsStartedProcessEx(const wchar_t* exeName) {
    return FindByName(CThreadGetProcessInfo::TakeSnapshot(), exeName, true);
}

// Needs query and memory-read rights on the process. On any failure path keeps its value and 0 is
// returned. The returned length excludes the terminator, so path holds just the name.
int CProcess32Info::GetProcessFilePathByPId(DWORD processId, CString& path) {
    CLogPrintfEx(__FILE__, kProcessLog, __LINE__)(L"CProcess32Info::GetProcessFilePathByPId %d,%s",
                                                  static_cast<int>(processId), path.GetString());
    utilvex::ScopedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (!process.Valid()) return 0;
    wchar_t buffer[MAX_PATH * 4] = {};
    DWORD length =
        K32GetModuleFileNameExW(process.Get(), nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    if (length == 0) return 0;
    path = CString(buffer, static_cast<int>(length));
    return 1;
}

// Reads the parent id from the system's basic process information. Returns 0 when the query
// function is not found, the process cannot be opened, or the query reports a negative status.
unsigned long CProcess32Info::GetParentProcessID(DWORD processId) {
    CLogPrintfEx(__FILE__, kProcessLog, __LINE__)(L"CProcess32Info::GetParentProcessID %d",
                                                  static_cast<int>(processId));
    using QueryFunction = LONG(WINAPI*)(HANDLE, int, PVOID, ULONG, PULONG);
    HMODULE ntdll = GetModuleHandleW(L"ntdll");
    auto query = ntdll ? reinterpret_cast<QueryFunction>(
                             reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryInformationProcess")))
                       : nullptr;
    if (!query) return 0;
    utilvex::ScopedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
    // A second try with the narrower right when the wider one is refused.
    if (!process.Valid()) process.Reset(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process.Valid()) return 0;
    BasicProcessInformation basic = {};
    ULONG got = 0;
    LONG status = query(process.Get(), kProcessBasicInformation, &basic, sizeof(basic), &got);
    if (status < 0) return 0;
    return static_cast<unsigned long>(basic.inheritedFromUniqueProcessId);
}

// Returns the first top-level window of the process that is visible, has no parent and has a
// non-empty title. Returning FALSE stops the enumeration at that window. Returns nullptr when none
// qualifies.
HWND CProcess32Info::GetProcessMainWnd(DWORD processId) {
    struct Search {
        DWORD processId;
        HWND found;
    } search = {processId, nullptr};
    EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            auto* s = reinterpret_cast<Search*>(param);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != s->processId || !IsWindowVisible(window) || GetParent(window) ||
                GetWindowTextLengthW(window) == 0)
                return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Appends, without clearing, one record for each module entry named moduleName, compared by file
// name only and ignoring case. Processes whose modules cannot be listed are passed over.
void CProcess32Info::GetProcessesByDll(const char* moduleName, std::vector<sPROCESSINFO>& processes) {
    if (!moduleName || !*moduleName) return;
    const std::wstring wanted = BytesToWide(moduleName, strlen(moduleName), CP_ACP);
    for (const PROCESSENTRY32W& process : CThreadGetProcessInfo::TakeSnapshot()) {
        // An id of 0 would make the module snapshot list this process itself.
        if (process.th32ProcessID == 0) continue;
        utilvex::ScopedHandle modules(
            CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, process.th32ProcessID));
        if (!modules.Valid()) continue;
        MODULEENTRY32W module = {};
        module.dwSize = sizeof(module);
        for (BOOL more = Module32FirstW(modules.Get(), &module); more;
             more = Module32NextW(modules.Get(), &module)) {
            if (_wcsicmp(module.szModule, wanted.c_str()) != 0) continue;
            sPROCESSINFO record = {};
            std::string name = WideToBytes(process.szExeFile, wcslen(process.szExeFile), CP_ACP);
            // lstrcpynA cuts the ANSI name to MAX_PATH characters, terminator included.
            lstrcpynA(record.szExeFile, name.c_str(), MAX_PATH);
            record.th32ProcessID = process.th32ProcessID;
            processes.push_back(record);
        }
    }
}

void StopProcess32CheckThead() {
    CThreadGetProcessInfo::Instance().StopAndWait();
}
