// Reading files for the digests: the file is opened through its wide path (any name the file
// system holds works, not only names the ANSI code page can spell) and read in chunks, so
// large files cost no more memory than small ones.
#include "codecs/file_hashing.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "codecs/file_key.h"
#include "codecs/md5.h"

namespace {

constexpr DWORD kChunkSize = 64 * 1024;

// An open file for reading; closes it when it goes.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const wchar_t* path)
        : handle_(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN,
                              nullptr)) {}
    ~ReadOnlyFile() {
        if (IsOpen()) CloseHandle(handle_);
    }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

    bool Size(uint64_t* size) const {
        LARGE_INTEGER value;
        if (!GetFileSizeEx(handle_, &value) || value.QuadPart < 0) return false;
        *size = static_cast<uint64_t>(value.QuadPart);
        return true;
    }

    bool Seek(uint64_t position) {
        LARGE_INTEGER to;
        to.QuadPart = static_cast<LONGLONG>(position);
        return SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN) != 0;
    }

    // Reads exactly `count` bytes, or fails.
    bool ReadExactly(unsigned char* buffer, DWORD count) {
        while (count > 0) {
            DWORD got = 0;
            if (!ReadFile(handle_, buffer, count, &got, nullptr) || got == 0) return false;
            buffer += got;
            count -= got;
        }
        return true;
    }

private:
    HANDLE handle_;  // owned
};

bool PathExists(const wchar_t* path) {
    return path && *path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

DWORD ChunkFor(uint64_t remaining) {
    return remaining < kChunkSize ? static_cast<DWORD>(remaining) : kChunkSize;
}

}  // namespace

std::string FileMd5Hex(const wchar_t* path) {
    if (!PathExists(path)) return std::string();
    ReadOnlyFile file(path);
    uint64_t size = 0;
    if (!file.IsOpen() || !file.Size(&size)) return std::string();

    MD5 digest;
    std::vector<unsigned char> chunk(kChunkSize);
    for (uint64_t remaining = size; remaining > 0;) {
        const DWORD count = ChunkFor(remaining);
        if (!file.ReadExactly(chunk.data(), count)) return std::string();
        digest.update(chunk.data(), count);
        remaining -= count;
    }
    return digest.toString();
}

std::string FileKeyValueHex(const wchar_t* path, const wchar_t* key, size_t keyLength) {
    if (!key || keyLength == 0 || !PathExists(path)) return std::string();
    ReadOnlyFile file(path);
    uint64_t size = 0;
    if (!file.IsOpen() || !file.Size(&size)) return std::string();

    FileKeyFingerprint fingerprint(size, key, keyLength);
    std::vector<unsigned char> chunk(kChunkSize);
    for (uint64_t remaining = size; remaining > 0;) {
        const DWORD count = ChunkFor(remaining);
        if (!file.ReadExactly(chunk.data(), count)) return std::string();
        fingerprint.AddForward(chunk.data(), count);
        remaining -= count;
    }
    // The backward pass reads the chunks again, from the end of the file towards its start.
    for (uint64_t end = size; end > 0;) {
        const DWORD count = ChunkFor(end);
        end -= count;
        if (!file.Seek(end) || !file.ReadExactly(chunk.data(), count)) return std::string();
        fingerprint.AddBackward(chunk.data(), count);
    }
    return fingerprint.ToHex();
}
