/*
 * Helpers for the frame tests, built on Win32 calls and the C runtime. They read files into
 * memory, test for files and folders, make scratch folders named by process id, and find the
 * executable's folder. They also convert hex digits and code pages so that library output can be
 * compared with known bytes, and let gtest print the library's wide and narrow strings readably in
 * failure messages. None of the helpers depends on another, so they can be called in any order.
 */
#include "test_support.h"

#include <cstdio>
#include <vector>

std::string ReadFileBytes(const std::wstring& path) {
    std::string bytes;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) return bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) bytes.append(buffer, n);
    fclose(file);
    return bytes;
}

bool FileExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    // A path that does not exist gives INVALID_FILE_ATTRIBUTES, which is excluded before the
    // directory bit is tested.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring MakeScratchFolder(const std::wstring& name) {
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    std::wstring folder =
        std::wstring(current) + L"\\" + name + L"_" + std::to_wstring(GetCurrentProcessId());
    // If the folder already exists, the failure is ignored and the existing folder is reused.
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

std::wstring TestExeDirectory() {
    wchar_t path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    std::wstring text(path, n);
    // Keeps everything up to and including the last backslash, which gives the trailing backslash
    // that the callers expect.
    return text.substr(0, text.rfind(L'\\') + 1);
}

std::string Hex(const char* digits) {
    std::string bytes;
    // The loop stops when fewer than two digits remain, so a trailing odd digit is dropped. For
    // example, "d4c" yields one byte.
    for (const char* p = digits; p[0] && p[1]; p += 2) {
        char pair[3] = {p[0], p[1], 0};
        bytes += static_cast<char>(strtol(pair, nullptr, 16));
    }
    return bytes;
}

std::wstring FromCodePage(const std::string& bytes, UINT codePage) {
    if (bytes.empty()) return std::wstring();
    // The first call only asks for the length. The second call fills a buffer of exactly that
    // size, so no terminator is stored in out.
    int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
    return out;
}

std::string ToCodePage(const std::wstring& text, UINT codePage) {
    if (text.empty()) return std::string();
    int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr,
                        nullptr);
    return out;
}

void PrintTo(const CStringW& text, std::ostream* os) {
    *os << "L\"" << ToCodePage(text.GetString(), CP_UTF8) << "\"";
}

void PrintTo(const CStringA& text, std::ostream* os) {
    *os << "\"" << text.GetString() << "\"";
}
