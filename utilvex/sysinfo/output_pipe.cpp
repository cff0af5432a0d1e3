#include "sysinfo/output_pipe.h"

#include <algorithm>
#include <cstdio>

namespace {

const DWORD kPipeBufferBytes = 64 * 1024;
const DWORD kReadChunkBytes = 64 * 1024;

// Makes room for one more chunk; the capacity doubles so a long output is copied a bounded
// number of times in all.
char* ChunkSpace(std::string& bytes) {
    const size_t used = bytes.size();
    if (bytes.capacity() - used < kReadChunkBytes)
        bytes.reserve(std::max(bytes.capacity() * 2, used + kReadChunkBytes));
    bytes.resize(used + kReadChunkBytes);
    return &bytes[used];
}

}  // namespace

COutputPipe::COutputPipe() = default;

COutputPipe::~COutputPipe() {
    if (read_.Valid()) CancelIo(read_.Get());
}

bool COutputPipe::Create() {
    static LONG counter = 0;
    wchar_t name[128];
    swprintf(name, 128, L"\\\\.\\pipe\\utilvex.output.%lu.%ld.%llu", GetCurrentProcessId(),
             InterlockedIncrement(&counter), static_cast<unsigned long long>(GetTickCount64()));
    // One instance only: once this process holds the client end, nobody else can connect.
    read_.Reset(CreateNamedPipeW(name,
                                 PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                 PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                 1, kPipeBufferBytes, kPipeBufferBytes, 0, nullptr));
    if (!read_.Valid()) return false;
    SECURITY_ATTRIBUTES inheritable = {sizeof(inheritable), nullptr, TRUE};
    write_.Reset(
        CreateFileW(name, GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!write_.Valid()) return false;
    readEvent_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    return readEvent_.Valid();
}

void COutputPipe::CloseWriteEnd() {
    write_.Reset();
}

std::string COutputPipe::ReadAll(HANDLE process, ULONGLONG deadline, bool& processEnded) {
    std::string bytes;
    processEnded = false;
    for (;;) {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = readEvent_.Get();
        ResetEvent(readEvent_.Get());
        const size_t used = bytes.size();
        char* space = ChunkSpace(bytes);
        DWORD got = 0;
        if (ReadFile(read_.Get(), space, kReadChunkBytes, &got, &overlapped)) {
            bytes.resize(used + got);
            continue;
        }
        DWORD error = GetLastError();
        if (error != ERROR_IO_PENDING) {
            bytes.resize(used);
            return bytes;  // ERROR_BROKEN_PIPE: every writer is gone
        }
        bool finished = false;
        for (;;) {
            DWORD wait = INFINITE;
            if (deadline) {
                ULONGLONG now = GetTickCount64();
                wait =
                    now >= deadline ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 0x7FFFFFFF));
            }
            HANDLE handles[2] = {readEvent_.Get(), process};
            DWORD count = processEnded || !process ? 1 : 2;
            DWORD which = WaitForMultipleObjects(count, handles, FALSE, wait);
            if (which == WAIT_OBJECT_0 + 1) {
                processEnded = true;
                continue;
            }
            if (which == WAIT_OBJECT_0) break;
            finished = true;  // deadline (or a failed wait): stop reading
            break;
        }
        if (finished) {
            CancelIo(read_.Get());
            BOOL done = GetOverlappedResult(read_.Get(), &overlapped, &got, TRUE);
            bytes.resize(used + (done ? got : 0));
            Drain(bytes);
            return bytes;
        }
        if (!GetOverlappedResult(read_.Get(), &overlapped, &got, FALSE)) {
            bytes.resize(used);
            return bytes;
        }
        bytes.resize(used + got);
    }
}

void COutputPipe::Drain(std::string& bytes) {
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(read_.Get(), nullptr, 0, nullptr, &available, nullptr) || available == 0) return;
        OVERLAPPED overlapped = {};
        overlapped.hEvent = readEvent_.Get();
        ResetEvent(readEvent_.Get());
        const size_t used = bytes.size();
        char* space = ChunkSpace(bytes);
        DWORD got = 0;
        BOOL done = ReadFile(read_.Get(), space, std::min(available, kReadChunkBytes), &got, &overlapped);
        if (!done && GetLastError() == ERROR_IO_PENDING)
            done = GetOverlappedResult(read_.Get(), &overlapped, &got, TRUE);
        bytes.resize(used + (done ? got : 0));
        if (!done || got == 0) return;
    }
}
