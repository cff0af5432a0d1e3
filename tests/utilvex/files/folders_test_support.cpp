/*
 * Small Win32 and C runtime helpers the file tests share: writing raw bytes to a file, making a
 * folder with its parents, turning a CString list into a set, and starting a program from the test
 * executable's folder, either waiting for its exit code or handing back its process handle.
 */
#include "folders_test_support.h"

#include <cstdio>

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return false;
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose runs even after a short write, so the file is closed in every case; false if either
    // step failed.
    return fclose(file) == 0 && ok;
}

void MakeFolders(const std::wstring& path) {
    // The search starts at index 3 to pass the backslash after a drive: for C:\a\b, C:\a is made
    // first, then the whole path. Folders that already exist make CreateDirectoryW fail, which is
    // ignored.
    for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(path.c_str(), nullptr);
}

std::set<std::wstring> AsSet(const std::vector<CString>& list) {
    std::set<std::wstring> set;
    for (const CString& item : list) set.insert(item.GetString());
    return set;
}

HANDLE StartBeside(const std::wstring& exe, const std::wstring& arguments) {
    const std::wstring path = TestExeDirectory() + exe;
    // The path is quoted so that spaces in it survive, and a writable buffer is passed because
    // CreateProcessW may change the command line it is given.
    std::wstring line = L"\"" + path + L"\" " + arguments;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(path.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return nullptr;
    // Only the process handle is kept; the thread handle is closed at once.
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

DWORD RunBeside(const std::wstring& exe, const std::wstring& arguments, DWORD timeoutMs) {
    HANDLE process = StartBeside(exe, arguments);
    // -1 when the program could not start, which keeps it apart from STILL_ACTIVE after a timeout.
    if (!process) return static_cast<DWORD>(-1);
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

std::wstring HexOfUtf8(const std::wstring& text) {
    const std::string bytes = ToCodePage(text, CP_UTF8);
    std::wstring hex;
    const wchar_t* digits = L"0123456789abcdef";
    for (unsigned char c : bytes) {
        // Each byte becomes two lower-case digits, high half first: A, byte 0x41, gives 41.
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    // Empty text gives "-", so the command line never carries an empty argument; mapping_peer
    // turns "-" back into no text.
    return hex.empty() ? L"-" : hex;
}
