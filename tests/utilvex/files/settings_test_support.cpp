/*
 * Gives the settings tests whole-file reads and writes in binary mode, so the bytes on disk reach
 * a test unchanged. It also builds scratch paths under the current directory that differ for each
 * run and each call, and finds the folder of the running executable.
 */
#include "settings_test_support.h"

#include <windows.h>

#include <cstdio>

std::string ReadBytes(const std::wstring& path) {
    std::string bytes;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return bytes;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.append(buffer, n);
    fclose(file);
    return bytes;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return false;
    // Succeeds only when every byte was written; an empty string writes nothing and still returns
    // true.
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    fclose(file);
    return ok;
}

// Names unique to this run: the working folder outlives a run, and process ids come back.
std::wstring ScratchPath(const std::wstring& name) {
    static int counter = 0;
    // The run tag is built once per process from the process id and a performance counter reading,
    // so two runs with the same recycled id still differ.
    static const std::wstring run = [] {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        return std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(now.QuadPart);
    }();
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    // For example, the third call in a run tagged 1234_98765 with name enc.txt gives
    // <current>\set_1234_98765_3_enc.txt.
    return std::wstring(current) + L"\\set_" + run + L"_" + std::to_wstring(++counter) + L"_" + name;
}

std::wstring TestExeDirectory() {
    wchar_t path[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    const std::wstring text(path, n);
    // The trailing backslash is kept. With no backslash, rfind gives npos, npos + 1 wraps to 0,
    // and the result is empty.
    return text.substr(0, text.rfind(L'\\') + 1);
}
