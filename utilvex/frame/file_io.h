// The library's whole-file reading and writing and its one holder of kernel handles, shared by the
// families that read and write files (settings, XML, files, processes).
#pragma once

#include <windows.h>

#include <string>

namespace utilvex {

// Owns a kernel object handle and closes it when it goes. Both nullptr and INVALID_HANDLE_VALUE
// mean "none": the system answers a failed open with the one or the other, depending on the call.
class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
    ~ScopedHandle() { Reset(); }

    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.Release()) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    bool Valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    HANDLE Release() {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    void Reset(HANDLE handle = nullptr) {
        if (Valid()) CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

// Reads the whole of an open file from its current position into `bytes`; false when the size
// cannot be read, the file is over 2 GB or a read fails.
bool ReadWholeFile(HANDLE file, std::string& bytes);

// Writes all `size` bytes, in pieces the system accepts; false when a write fails or stalls.
bool WriteWholeBuffer(HANDLE file, const void* data, size_t size);

}  // namespace utilvex
