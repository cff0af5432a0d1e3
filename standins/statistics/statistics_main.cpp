// Statistics program stand-in: appends its whole command line, one line per start, to a log named
// after itself in its own folder (QXWebStatistics.exe writes QXWebStatistics.log,
// WebStatistics.exe writes WebStatistics.log), so that tests can read the event codes.
#include <windows.h>

#include <string>

int main() {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string log(path, length);
    const size_t dot = log.find_last_of('.');
    log = (dot == std::string::npos ? log : log.substr(0, dot)) + ".log";
    std::string line = GetCommandLineA();
    line += "\r\n";
    HANDLE file = CreateFileA(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
    return 0;
}
