/*
 * Starts a program from an ANSI command line with a given show state and returns without waiting;
 * the new process runs on independently.
 */
#include "common/process_start.h"

#include <vector>

#include "common/handle.h"

bool StartProgram(const std::string& commandLine, WORD show, bool inheritHandles, DWORD creationFlags) {
    // CreateProcessA may write into the command line: a copy of its own.
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, writable.data(), nullptr, nullptr, inheritHandles ? TRUE : FALSE,
                        creationFlags, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    // Both handles go to CHandle objects scoped to this function, which is how they are closed at
    // once while the process keeps running.
    const CHandle thread(process.hThread);
    const CHandle started(process.hProcess);
    return true;
}
