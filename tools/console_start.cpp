#include "tools/console_start.h"

#include <cstdio>
#include <vector>

#include "common/main_log.h"
#include "interfaces/console_messages.h"

HWND StartShellConsole(HWND screenWindow, const std::string& deviceName, const ConsoleSearch& search) {
    // The handle goes as a decimal number; window handles fit 32 bits on every Windows.
    char handle[32];
    snprintf(handle, sizeof(handle), "%d", static_cast<int>(reinterpret_cast<INT_PTR>(screenWindow)));
    std::string commandLine = std::string(console_messages::kProgramFile) + " " + handle + "|" + deviceName;
    std::vector<char> writable(commandLine.begin(), commandLine.end());
    writable.push_back('\0');

    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process = {};
    // No application name: the console program is looked for in the program's own folder first.
    if (!CreateProcessA(nullptr, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        if (CMainLog* log = CMainLog::Get())
            log->Write("shell console did not start, error %lu", GetLastError());
        return nullptr;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    HWND console = nullptr;
    for (int i = 0; i < search.attempts; ++i) {
        Sleep(search.intervalMs);
        console = FindWindowA(console_messages::kWindowClass, deviceName.c_str());
    }
    return console;
}
