#include "recording/recode_file_io.h"

bool CreateFolderTree(const std::string& dir) {
    if (dir.empty()) return false;
    // Create every prefix that ends at a separator, then the whole path. Existing folders (and
    // drive roots, which cannot be created) just fail and are passed over.
    const char* const begin = dir.c_str();
    for (const char* p = begin; *p != '\0'; p = CharNextA(p)) {
        if ((*p == '\\' || *p == '/') && p != begin) {
            CreateDirectoryA(std::string(begin, p).c_str(), nullptr);
        }
    }
    CreateDirectoryA(dir.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesA(dir.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool AppendToFile(const std::string& path, std::string_view bytes, unsigned busyWaitMs) {
    CHandle file = OpenUnshared(path, GENERIC_WRITE, OPEN_ALWAYS, busyWaitMs);
    if (!file.IsOpen()) return false;
    if (SetFilePointer(file.Get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR) {
        return false;
    }
    return WriteAllToHandle(file.Get(), bytes);
}

CreateNewResult CreateNewEmptyFile(const std::string& path) {
    const CHandle file(
        CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.IsOpen()) return CreateNewResult::Created;
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED ||
        IsHeldByAnother(error)) {
        return CreateNewResult::Taken;
    }
    return CreateNewResult::Failed;
}

bool RewriteHandle(HANDLE file, std::string_view bytes) {
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR) {
        return false;
    }
    // Write first and cut the rest afterwards: a write that fails half-way then leaves the old
    // text's tail behind instead of an empty file.
    return WriteAllToHandle(file, bytes) && SetEndOfFile(file);
}
