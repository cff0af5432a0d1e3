// Helpers of the folder, search, shared-memory and shortcut tests.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "../frame/test_support.h"
#include "utilvex/cstring.h"

// Writes `bytes` to `path` (replacing it); false when the file cannot be written.
bool WriteBytes(const std::wstring& path, const std::string& bytes);
// Makes the folder and its missing parents.
void MakeFolders(const std::wstring& path);
// The texts of a list as a set of wide strings.
std::set<std::wstring> AsSet(const std::vector<CString>& list);

// A program beside the test executable, run with `arguments`; its exit code, or STILL_ACTIVE
// when it did not end within `timeoutMs`.
DWORD RunBeside(const std::wstring& exe, const std::wstring& arguments, DWORD timeoutMs = 30000);
// Starts it without waiting; the process handle (the caller closes it), null on failure.
HANDLE StartBeside(const std::wstring& exe, const std::wstring& arguments);
// UTF-8 bytes as hexadecimal digits, for command lines.
std::wstring HexOfUtf8(const std::wstring& text);
