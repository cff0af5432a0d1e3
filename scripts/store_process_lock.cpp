#include "scripts/store_process_lock.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "ui/code_page.h"

std::string CStoreProcessLock::NameFor(const std::string& listFilePath) {
    // The path is compared the way the file system compares it: without regard to case.
    std::wstring path = code_page::AnsiToWide(listFilePath);
    if (!path.empty()) CharUpperBuffW(&path[0], static_cast<DWORD>(path.size()));
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (wchar_t c : path) {
        hash ^= static_cast<uint16_t>(c);
        hash *= 1099511628211ull;
    }
    char name[64];
    std::snprintf(name, sizeof(name), "Local\\vidlomo_script_store_%016llX", static_cast<unsigned long long>(hash));
    return name;
}

CStoreProcessLock::CStoreProcessLock(const std::string& listFilePath)
    : mutex_(CreateMutexA(nullptr, FALSE, NameFor(listFilePath).c_str())) {
    if (!mutex_.IsOpen()) return;  // without the system's mutex the store works as before, unguarded
    const DWORD result = WaitForSingleObject(mutex_.Get(), INFINITE);
    held_ = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

CStoreProcessLock::~CStoreProcessLock() {
    if (held_) ReleaseMutex(mutex_.Get());
}
