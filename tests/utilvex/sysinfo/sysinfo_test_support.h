// Helpers shared by the system and process information tests.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "../frame/test_support.h"
#include "process_support.h"

// Path of the tests' child program in the test executable's folder.
std::wstring ChildPath();
// A copy of the child program under a name of its own in a fresh folder (so a test can find and
// end exactly its own children); returns the copy's full path. `folderName` may hold any
// characters (Chinese, blanks).
std::wstring CopyOfChild(const std::wstring& folderName, const std::wstring& exeName);
// The file name part of a path.
std::wstring FileNameOf(const std::wstring& path);

// Children started directly (not through the library) with the shared test helper, which ends
// them when it goes; paths and arguments are given wide and passed on in the ANSI code page.
bool StartChild(spine_test::Process& child, const std::wstring& exe, const std::wstring& arguments);
// True when the child ended within `timeoutMs`.
bool ChildEnded(spine_test::Process& child, DWORD timeoutMs);

// Waits until `condition` holds, checking every 20 ms; false on timeout.
template <typename Condition>
bool WaitFor(Condition condition, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(20);
    }
}

// Number of handles this process holds.
DWORD HandleCount();

// Runs `commandLine` (directly, not through the library) with its standard output going to a
// file and returns what it wrote; UTF-16 output (with its byte-order mark) is decoded as such,
// anything else from the ANSI code page.
std::wstring RunAndReadOutput(const std::wstring& commandLine, DWORD timeoutMs = 60000);
// The value lines of "wmic <query>" (the header line dropped, blanks around each value trimmed,
// empty lines dropped): a second tool to check WMI readings against.
std::vector<std::wstring> WmicValues(const std::wstring& query);
// Writes the bytes as the whole file.
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
// Appends "%02X" of each byte.
std::wstring UpperHex(const void* data, size_t length);
