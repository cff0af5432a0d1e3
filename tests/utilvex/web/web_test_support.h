// Helpers of the zip reader, package helper, helper box and web tests.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "../frame/test_support.h"
#include "utilvex/cstring.h"

bool WriteBytes(const std::wstring& path, const std::string& bytes);
// Every file below `folder` (ending in a backslash) by its relative path, with its content.
std::map<std::wstring, std::string> FilesBelow(const std::wstring& folder);
// Deletes everything below the folder (the folder stays).
void EmptyFolder(const std::wstring& folder);
// Runs a command line, waits up to `timeoutMs`; the exit code, or -1 when it did not start or end.
DWORD RunCommand(const std::wstring& commandLine, DWORD timeoutMs = 120000);
