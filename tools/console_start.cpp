#include "tools/console_start.h"

#include <cstdio>

#include "common/main_log.h"
#include "common/process_start.h"
#include "interfaces/console_messages.h"

HWND StartShellConsole(HWND screenWindow, const std::string& deviceName, const ConsoleSearch& search) {
    // The handle goes as a decimal number; window handles fit 32 bits on every Windows.
    char handle[32];
    snprintf(handle, sizeof(handle), "%d", static_cast<int>(reinterpret_cast<INT_PTR>(screenWindow)));
    const std::string commandLine =
        std::string(console_messages::kProgramFile) + " " + handle + "|" + deviceName;
    // The console program is looked for in the program's own folder first.
    if (!StartProgram(commandLine, SW_SHOWNORMAL, false, 0)) {
        if (CMainLog* log = CMainLog::Get())
            log->Write("shell console did not start, error %lu", GetLastError());
        return nullptr;
    }

    // The search ends once the window is there: the console shows it at once, and every further
    // search only held up the library's thread that started it.
    HWND console = nullptr;
    int searches = 0;
    while (console == nullptr && searches < search.attempts) {
        Sleep(search.intervalMs);
        console = FindWindowA(console_messages::kWindowClass, deviceName.c_str());
        ++searches;
    }
    if (search.searchesMade != nullptr) *search.searchesMade = searches;
    return console;
}
