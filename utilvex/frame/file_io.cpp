/*
 * Moves whole files through ReadFile and WriteFile in pieces of at most kPiece (16 MiB), looping
 * until every byte is moved or a call fails.
 */
#include "frame/file_io.h"

#include <algorithm>

namespace utilvex {

namespace {
// The most one ReadFile/WriteFile call is asked to move: the calls take 32-bit counts.
constexpr size_t kPiece = size_t(1) << 24;
}  // namespace

bool ReadWholeFile(HANDLE file, std::string& bytes) {
    LARGE_INTEGER size;
    // Sizes above 0x7FFFFFF0 bytes are refused before any allocation.
    if (!GetFileSizeEx(file, &size) || size.QuadPart > 0x7FFFFFF0LL) return false;
    bytes.resize(static_cast<size_t>(size.QuadPart));
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD got = 0;
        const DWORD want = static_cast<DWORD>(std::min(bytes.size() - done, kPiece));
        if (!ReadFile(file, &bytes[done], want, &got, nullptr)) return false;
        // Zero bytes read means end of file, so the loop stops instead of spinning.
        if (got == 0) break;
        done += got;
    }
    // Trims to what was read: a 100-byte file read from position 40 yields 60 bytes.
    bytes.resize(done);
    return true;
}

bool WriteWholeBuffer(HANDLE file, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        DWORD put = 0;
        const DWORD want = static_cast<DWORD>(std::min(size, kPiece));
        // A write of zero bytes counts as failure; otherwise the loop would never advance.
        if (!WriteFile(file, p, want, &put, nullptr) || put == 0) return false;
        p += put;
        size -= put;
    }
    return true;
}

}  // namespace utilvex
