/*
 * Implements minizip's 64-bit file functions over a Win32 handle with a 256 KB read window. Open
 * allocates a BufferedFile, which minizip passes back as the stream to Read, Tell, Seek, Error and
 * Close. Seek only moves the logical position, and Read goes to the disk only when that position
 * falls outside the window or the request is large. Writing is unsupported: Open refuses every
 * mode but read, and Write reports 0 bytes.
 */
#include "scripts/archive_read_file.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace package_archive {
namespace {

constexpr size_t kWindowBytes = 256 * 1024;

// An open archive file: the handle, its size, the logical position and the window of bytes last
// read from the disk.
struct BufferedFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    ZPOS64_T size = 0;
    // This is the logical position, moved by Seek and Read. The handle's own pointer may differ,
    // so ReadAt sets it before every read.
    ZPOS64_T position = 0;
    // The window holds the bytes from windowStart up to windowStart plus windowLength. A length of
    // 0 means no position lies inside it, which is the case at first.
    ZPOS64_T windowStart = 0;
    size_t windowLength = 0;
    std::vector<char> window;
    // The flag is set by a failed seek or read and never cleared, and Error reports it.
    bool failed = false;
};

// Reads from the disk at `offset`; the number of bytes read (0 at the end or on failure).
size_t ReadAt(BufferedFile* file, ZPOS64_T offset, char* into, size_t count) {
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(offset);
    DWORD read = 0;
    if (!SetFilePointerEx(file->handle, to, nullptr, FILE_BEGIN) ||
        !ReadFile(file->handle, into, static_cast<DWORD>(count), &read, nullptr)) {
        file->failed = true;
        return 0;
    }
    // Near the end a read returns fewer bytes than asked. A read of 0 at the end of the file
    // leaves `failed` unset.
    return read;
}

voidpf ZCALLBACK Open(voidpf, const void* path, int mode) {
    // Any open mode other than plain read is refused. The file must exist and is shared for
    // reading only.
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    HANDLE handle = CreateFileW(static_cast<const wchar_t*>(path), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size)) {
        CloseHandle(handle);
        return nullptr;
    }
    // The struct is allocated here and freed only in Close.
    auto* file = new BufferedFile;
    file->handle = handle;
    file->size = static_cast<ZPOS64_T>(size.QuadPart);
    file->window.resize(kWindowBytes);
    return file;
}

uLong ZCALLBACK Read(voidpf, voidpf stream, void* buffer, uLong size) {
    auto* file = static_cast<BufferedFile*>(stream);
    char* into = static_cast<char*>(buffer);
    uLong done = 0;
    // Reading stops at the file size, so the return value can be less than `size` without an
    // error.
    while (done < size && file->position < file->size) {
        const bool inWindow = file->position >= file->windowStart &&
                              file->position < file->windowStart + file->windowLength;
        if (!inWindow) {
            // A large read goes straight into the caller's buffer.
            if (size - done >= kWindowBytes) {
                const size_t read = ReadAt(file, file->position, into + done, size - done);
                if (read == 0) break;
                done += static_cast<uLong>(read);
                file->position += read;
                continue;
            }
            file->windowStart = file->position;
            file->windowLength = ReadAt(file, file->position, file->window.data(), kWindowBytes);
            // An empty refill means the end of the file or a failure, and the bytes copied so far
            // are returned.
            if (file->windowLength == 0) break;
        }
        // The offset is below windowLength, because the position is inside the window at this
        // point.
        const size_t offset = static_cast<size_t>(file->position - file->windowStart);
        size_t piece = file->windowLength - offset;
        if (piece > size - done) piece = size - done;
        std::memcpy(into + done, file->window.data() + offset, piece);
        done += static_cast<uLong>(piece);
        file->position += piece;
    }
    return done;
}

uLong ZCALLBACK Write(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream) {
    return static_cast<BufferedFile*>(stream)->position;
}

long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* file = static_cast<BufferedFile*>(stream);
    ZPOS64_T base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
        case ZLIB_FILEFUNC_SEEK_CUR: base = file->position; break;
        case ZLIB_FILEFUNC_SEEK_END: base = file->size; break;
        default: return -1;
    }
    // The sum wraps modulo 2^64, so a negative offset passed as unsigned moves backward. A target
    // past the end of the file is refused with -1 and leaves the position unchanged.
    if (base + offset > file->size) return -1;
    file->position = base + offset;
    return 0;
}

int ZCALLBACK Close(voidpf, voidpf stream) {
    auto* file = static_cast<BufferedFile*>(stream);
    // The handle and the struct both go here, so minizip must not use the stream afterwards.
    CloseHandle(file->handle);
    delete file;
    return 0;
}

int ZCALLBACK Error(voidpf, voidpf stream) {
    // This returns -1 once any seek or read of the disk has failed.
    return static_cast<BufferedFile*>(stream)->failed ? -1 : 0;
}

}  // namespace

void FillBufferedReadFunctions(zlib_filefunc64_def* functions) {
    functions->zopen64_file = Open;
    functions->zread_file = Read;
    functions->zwrite_file = Write;
    functions->ztell64_file = Tell;
    functions->zseek64_file = Seek;
    functions->zclose_file = Close;
    functions->zerror_file = Error;
    // None of the callbacks uses the opaque value.
    functions->opaque = nullptr;
}

}  // namespace package_archive
