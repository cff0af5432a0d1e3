#include "common/file_io.h"

namespace {

// How long to wait between two tries to open a file that another handle holds.
constexpr DWORD kRetryPauseMs = 15;

// The folder part of `path` with its trailing separator ("" for a bare name). Walks by
// characters: a double-byte character may end in a backslash byte.
std::string FolderOf(const std::string& path) {
    const char* const begin = path.c_str();
    const char* afterSeparator = begin;
    for (const char* p = begin; *p != '\0'; p = CharNextA(p)) {
        if (*p == '\\' || *p == '/') afterSeparator = p + 1;
    }
    return std::string(begin, afterSeparator);
}

}  // namespace

bool IsHeldByAnother(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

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

bool WriteAllToHandle(HANDLE file, std::string_view bytes) {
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

bool ReplaceFileContent(const std::string& path, std::string_view bytes) {
    // A read-only file is not replaced. Windows refuses the move over it by itself; Wine moves
    // over it, so ask first and answer as Windows does.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    const std::string folder = FolderOf(path);
    char temporary[MAX_PATH + 16] = {};
    // The temporary file must sit on the same volume as `path` for the move to be one step.
    if (GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "new", 0, temporary) == 0) return false;
    bool written = false;
    {
        CHandle file(CreateFileA(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        written = file.IsOpen() && WriteAllToHandle(file.Get(), bytes) && FlushFileBuffers(file.Get());
    }
    if (written && MoveFileExA(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    const DWORD error = GetLastError();
    DeleteFileA(temporary);
    SetLastError(error);
    return false;
}

bool DeleteFileIfPresent(const std::string& path) {
    return DeleteFileA(path.c_str()) || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}
