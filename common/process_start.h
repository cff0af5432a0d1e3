// Starting another program without waiting for it.
#pragma once

#include <windows.h>

#include <string>

// Starts `commandLine` (ANSI; the program is looked for as CreateProcess does, the program's own
// folder first) with its window shown as `show` (SW_*), the handles inherited or not and the
// CreateProcess `creationFlags`. The process and thread handles are closed at once. False when it
// could not be started; GetLastError then tells why.
bool StartProgram(const std::string& commandLine, WORD show, bool inheritHandles, DWORD creationFlags);
