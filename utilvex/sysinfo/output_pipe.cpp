/*
 * Carries a child's output through a named pipe that this process opens at both ends, and reads it
 * with overlapped reads. The order is Create, hand WriteEnd to the child, CloseWriteEnd, then
 * ReadAll. While this process keeps its own writing end, reads never end with a broken pipe, only
 * at the deadline. Each read waits on one manual-reset event, together with the process handle and
 * the remaining time; at the deadline the pending read is cancelled and Drain collects what is
 * already buffered.
 */
#include "sysinfo/output_pipe.h"

#include <algorithm>
#include <cstdio>

#include "sysinfo/output_text.h"

namespace {

const DWORD kPipeBufferBytes = 1024 * 1024;
const DWORD kReadChunkBytes = 1024 * 1024;

}  // namespace

COutputPipe::COutputPipe() = default;

// Cancels a read still pending on this handle, so it does not complete into a buffer that is gone.
COutputPipe::~COutputPipe() {
    if (read_.Valid()) CancelIo(read_.Get());
}

bool COutputPipe::Create() {
    static LONG counter = 0;
    wchar_t name[128];
    // The process id, a per-process counter and the tick count make each name distinct, even for
    // two pipes created in the same tick.
    swprintf(name, 128, L"\\\\.\\pipe\\utilvex.output.%lu.%ld.%llu", GetCurrentProcessId(),
             InterlockedIncrement(&counter), static_cast<unsigned long long>(GetTickCount64()));
    // One instance only: once this process holds the client end, nobody else can connect.
    read_.Reset(CreateNamedPipeW(name,
                                 PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                 PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
                                 1, kPipeBufferBytes, kPipeBufferBytes, 0, nullptr));
    if (!read_.Valid()) return false;
    // The writing end is inheritable so that a child can receive it as a standard handle.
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

bool COutputPipe::ReadAll(HANDLE process, ULONGLONG deadline, COutputText& text, bool& processEnded) {
    processEnded = false;
    // One buffer for every read: its pages are touched once.
    std::string chunk(kReadChunkBytes, '\0');
    for (;;) {
        OVERLAPPED overlapped = {};
        overlapped.hEvent = readEvent_.Get();
        ResetEvent(readEvent_.Get());
        DWORD got = 0;
        // A read that completes at once loops straight back for more without waiting.
        if (ReadFile(read_.Get(), &chunk[0], kReadChunkBytes, &got, &overlapped)) {
            if (!text.Append(chunk.data(), got)) return false;
            continue;
        }
        if (GetLastError() != ERROR_IO_PENDING) return true;  // ERROR_BROKEN_PIPE: every writer is gone
        bool finished = false;
        for (;;) {
            DWORD wait = INFINITE;
            if (deadline) {
                ULONGLONG now = GetTickCount64();
                // The remaining time is capped below INFINITE; with 1500 ms left, the wait is
                // 1500, and past the deadline it is 0.
                wait =
                    now >= deadline ? 0 : static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, 0x7FFFFFFF));
            }
            HANDLE handles[2] = {readEvent_.Get(), process};
            // Once the process has ended, its handle stays signalled, so it is left out of the
            // wait to avoid spinning.
            DWORD count = processEnded || !process ? 1 : 2;
            DWORD which = WaitForMultipleObjects(count, handles, FALSE, wait);
            if (which == WAIT_OBJECT_0 + 1) {
                processEnded = true;
                continue;
            }
            if (which != WAIT_OBJECT_0) finished = true;  // the deadline (or a failed wait): stop reading
            break;
        }
        if (finished) {
            // The cancelled read must be waited out before `overlapped` and `chunk` are reused;
            // bytes it already moved are still appended.
            CancelIo(read_.Get());
            if (GetOverlappedResult(read_.Get(), &overlapped, &got, TRUE) && !text.Append(chunk.data(), got))
                return false;
            return Drain(chunk, text);
        }
        // A failed completion, such as every writer having gone, ends reading as a success.
        if (!GetOverlappedResult(read_.Get(), &overlapped, &got, FALSE)) return true;
        if (!text.Append(chunk.data(), got)) return false;
    }
}

bool COutputPipe::Drain(std::string& chunk, COutputText& text) {
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(read_.Get(), nullptr, 0, nullptr, &available, nullptr) || available == 0)
            return true;
        OVERLAPPED overlapped = {};
        overlapped.hEvent = readEvent_.Get();
        ResetEvent(readEvent_.Get());
        DWORD got = 0;
        // Asking for no more than PeekNamedPipe reported lets the read complete without blocking.
        BOOL done = ReadFile(read_.Get(), &chunk[0], std::min(available, kReadChunkBytes), &got, &overlapped);
        if (!done && GetLastError() == ERROR_IO_PENDING)
            done = GetOverlappedResult(read_.Get(), &overlapped, &got, TRUE);
        if (!done || got == 0) return true;
        if (!text.Append(chunk.data(), got)) return false;
    }
}
