#include "recording/recode_file_io.h"

namespace {

// How long to wait between two tries to open a file that another handle holds.
constexpr DWORD kRetryPauseMs = 15;

bool IsHeldByAnother(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t remaining = bytes.size() - done;
        const DWORD chunk = remaining > 0x40000000u ? 0x40000000u : static_cast<DWORD>(remaining);
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

}  // namespace

CHandle OpenUnshared(const std::string& path, DWORD access, DWORD disposition, unsigned busyWaitMs) {
    const DWORD begin = GetTickCount();
    for (;;) {
        HANDLE file =
            CreateFileA(path.c_str(), access, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return CHandle(file);
        const DWORD error = GetLastError();
        if (!IsHeldByAnother(error) || GetTickCount() - begin >= busyWaitMs) {
            SetLastError(error);
            return CHandle();
        }
        Sleep(kRetryPauseMs);
    }
}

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
    return WriteAll(file.Get(), bytes);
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

ReadResult ReadWholeFile(const std::string& path, unsigned busyWaitMs, std::string* text) {
    text->clear();
    CHandle file = OpenUnshared(path, GENERIC_READ, OPEN_EXISTING, busyWaitMs);
    if (!file.IsOpen()) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadResult::Missing
                                                                              : ReadResult::Failed;
    }
    return ReadAllFromHandle(file.Get(), text) ? ReadResult::Read : ReadResult::Failed;
}

bool ReadAllFromHandle(HANDLE file, std::string* text) {
    text->clear();
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR) {
        return false;
    }
    char chunk[4096];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &got, nullptr)) return false;
        if (got == 0) return true;
        text->append(chunk, got);
    }
}

bool RewriteHandle(HANDLE file, std::string_view bytes) {
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR) {
        return false;
    }
    // Write first and cut the rest afterwards: a write that fails half-way then leaves the old
    // text's tail behind instead of an empty file.
    return WriteAll(file, bytes) && SetEndOfFile(file);
}
