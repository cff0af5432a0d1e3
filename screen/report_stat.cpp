// Usage events: each one starts the statistics program with the event code, the order number and
// the user; the window neither waits for it nor minds when it is missing.
#include <string>
#include <vector>

#include "screen/screen_dlg.h"

void CScreenDlg::ReportStat(int code) {
    const LaunchParams params = Params();
    if (params.nOrderID == 0) return;
    std::string commandLine = "QXWebStatistics.exe " + std::to_string(code) + " " +
                              std::to_string(static_cast<unsigned int>(params.nOrderID)) + " " +
                              params.szUCID;
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
    buffer.push_back('\0');
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    if (CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                       &startup, &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}
