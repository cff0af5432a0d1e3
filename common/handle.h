// CHandle: the program's one holder of a kernel object handle (file, event, thread, process,
// mutex). It closes the handle when it goes. Both nullptr and INVALID_HANDLE_VALUE mean "none":
// the system answers a failed open with the one or the other, depending on the function.
#pragma once

#include <windows.h>

class CHandle {
public:
    CHandle() = default;
    // Takes over `handle` (may be none).
    explicit CHandle(HANDLE handle) : handle_(handle) {}
    ~CHandle() { Reset(); }

    CHandle(const CHandle&) = delete;
    CHandle& operator=(const CHandle&) = delete;
    CHandle(CHandle&& other) noexcept : handle_(other.Release()) {}
    CHandle& operator=(CHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }

    bool IsOpen() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    // The handle, still owned here (nullptr or INVALID_HANDLE_VALUE when none).
    HANDLE Get() const { return handle_; }
    // Hands the handle over to the caller; none is held afterwards.
    HANDLE Release() {
        HANDLE handle = handle_;
        handle_ = nullptr;
        return handle;
    }
    // Closes the held handle and takes `handle` (may be none) instead.
    void Reset(HANDLE handle = nullptr) {
        if (IsOpen()) CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;  // owned
};
