/*
 * Test helpers built on the Win32 file and process calls. They write a file's bytes, collect every
 * file below a folder with its content, delete a folder's contents recursively, and run a command
 * line with a time limit. FilesBelow and EmptyFolder each pass their folder to a recursive walker
 * in the unnamed namespace. Names are appended straight onto the folder path, so it has to end in
 * a backslash.
 */
#include "web_test_support.h"

#include <cstdio>

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return false;
    // A short write shows up as an item count below the size. The close result is checked as well,
    // because buffered data is only flushed at that point.
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

namespace {

// Keys are paths relative to `folder`, with one backslash added per level. For example, a file
// a.txt in subfolder sub gets the key sub\a.txt.
void Walk(const std::wstring& folder, const std::wstring& relative,
          std::map<std::wstring, std::string>& files) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + relative + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            Walk(folder, relative + name + L"\\", files);
        else
            files[relative + name] = ReadFileBytes(folder + relative + name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

void Remove(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + name;
        // Clearing the attributes first lets read-only files and folders be deleted. Every delete
        // failure is ignored.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The contents go first because RemoveDirectoryW only removes an empty folder.
            Remove(path + L"\\");
            RemoveDirectoryW(path.c_str());
        } else {
            DeleteFileW(path.c_str());
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

}  // namespace

std::map<std::wstring, std::string> FilesBelow(const std::wstring& folder) {
    std::map<std::wstring, std::string> files;
    Walk(folder, L"", files);
    return files;
}

void EmptyFolder(const std::wstring& folder) {
    Remove(folder);
}

DWORD RunCommand(const std::wstring& commandLine, DWORD timeoutMs) {
    // CreateProcessW may write into its command line buffer, so it gets a modifiable copy rather
    // than the caller's const string.
    std::wstring line = commandLine;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si,
                        &pi))
        return static_cast<DWORD>(-1);
    // Only the process handle is needed for the wait and the exit code.
    CloseHandle(pi.hThread);
    DWORD code = static_cast<DWORD>(-1);
    // On a timeout or a failed wait, code stays -1. The process handle is then closed without the
    // process being stopped.
    if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hProcess);
    return code;
}
