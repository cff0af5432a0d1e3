// Benchmark of CProcess32Info (not a test): prints JSON lines.
//  - capture: a child writes N lines (15 bytes each, about 52 MB) to its console output, read
//    through CreateProcessW into text, against the same child writing the same lines to a file,
//    both started through the library in the same run (medians of 5); and, as the floor of any
//    capture, the same child read through a plain pipe of the benchmark's own into one reused
//    buffer, the bytes thrown away;
//  - snapshot: GetList with 200 extra processes running (median of 10).
// Usage: process_bench.exe [lines] [processes]   (sysinfo_child.exe beside it)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_clock.h"
#include "utilvex/process32_info.h"

namespace {

// The child's output read through a plain anonymous pipe and discarded; milliseconds.
double BarePipeMs(const std::wstring& commandLine) {
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    CreatePipe(&read, &write, &inheritable, 1024 * 1024);
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    startup.hStdOutput = write;
    startup.hStdError = write;
    PROCESS_INFORMATION info = {};
    std::wstring command = commandLine;
    const double start = bench::NowMilliseconds();
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                        &startup, &info))
        return 0;
    CloseHandle(write);
    static char buffer[1024 * 1024];
    DWORD got = 0;
    while (ReadFile(read, buffer, sizeof(buffer), &got, nullptr) && got) {
    }
    WaitForSingleObject(info.hProcess, INFINITE);
    const double elapsed = bench::NowMilliseconds() - start;
    CloseHandle(read);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return elapsed;
}

std::wstring Folder() {
    wchar_t path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    std::wstring text(path, n);
    return text.substr(0, text.rfind(L'\\') + 1);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const long long lines = argc > 1 ? _wtoi64(argv[1]) : 3500000;
    const int processes = argc > 2 ? _wtoi(argv[2]) : 200;
    const std::wstring child = L"\"" + Folder() + L"sysinfo_child.exe\"";
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring file = std::wstring(temp) + L"process_bench_output.txt";

    std::vector<double> captured, written, bare;
    size_t characters = 0;
    for (int round = 0; round < 5; ++round) {
        std::wstring command = child + L" write " + std::to_wstring(lines);
        DWORD exitCode = 0;
        wchar_t* output = nullptr;
        double start = bench::NowMilliseconds();
        CProcess32Info::CreateProcessW(&command[0], exitCode, &output, INFINITE, 1, nullptr, 1);
        captured.push_back(bench::NowMilliseconds() - start);
        characters = output ? wcslen(output) : 0;
        CProcess32Info::ReleaseOutput(output);

        std::wstring toFile = child + L" writefile \"" + file + L"\" " + std::to_wstring(lines);
        start = bench::NowMilliseconds();
        CProcess32Info::CreateProcessAndWaitDone(toFile.c_str(), exitCode, 1);
        written.push_back(bench::NowMilliseconds() - start);
        DeleteFileW(file.c_str());

        bare.push_back(BarePipeMs(child + L" write " + std::to_wstring(lines)));
    }
    const double capture = bench::Median(captured), toFileMs = bench::Median(written), bareMs = bench::Median(bare);
    printf(
        "{\"bench\":\"capture\",\"bytes\":%lld,\"characters_read\":%zu,\"capture_ms\":%.0f,\"file_ms\":%.0f,"
        "\"ratio\":%.2f,\"aim\":1.5,\"bare_pipe_ms\":%.0f,\"capture_to_bare_pipe\":%.2f}\n",
        lines * 15, characters, capture, toFileMs, capture / toFileMs, bareMs, capture / bareMs);
    fflush(stdout);

    // Snapshot refresh with many processes running.
    std::vector<PROCESS_INFORMATION> started;
    for (int i = 0; i < processes; ++i) {
        std::wstring command = child + L" sleep";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        if (CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                           &startup, &info)) {
            CloseHandle(info.hThread);
            started.push_back(info);
        }
    }
    std::vector<PROCESSENTRY32W> list;
    std::vector<double> refresh;
    for (int i = 0; i < 10; ++i) {
        double start = bench::NowMilliseconds();
        CProcess32Info::GetList(list);
        refresh.push_back(bench::NowMilliseconds() - start);
    }
    printf("{\"bench\":\"snapshot\",\"extra_processes\":%zu,\"listed\":%zu,\"getlist_ms\":%.1f}\n",
           started.size(), list.size(), bench::Median(refresh));
    for (PROCESS_INFORMATION& info : started) {
        TerminateProcess(info.hProcess, 0);
        CloseHandle(info.hProcess);
    }
    return 0;
}
