/*
 * Implements the log writer. PostRecordV formats a line and its target path into a zero-filled
 * record from the private heap, then appends the record pointer to a bounded queue under the
 * critical section. The thread's timeout callback, and finally the destructor, drain the queue
 * front to back through WriteFront. WriteFront unlinks one record under the lock, then opens the
 * file, appends to it and closes it outside the lock. Records belong to the queue until they are
 * written or dropped, then go back to the heap.
 */
#include "common/log_thread.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/handle.h"

namespace {

// Exists before the program's entry function runs and goes after it returned.
CLogThread g_processWriter(CLogThread::kWriterPeriodMs);

// Copies at most capacity - 1 bytes and always terminates, so capacity must be at least 1.
void CopyCut(char* target, size_t capacity, const char* source) {
    const size_t length = strnlen(source, capacity - 1);
    memcpy(target, source, length);
    target[length] = '\0';
}

}  // namespace

CLogThread& CLogThread::Instance() {
    return g_processWriter;
}

CLogThread::CLogThread(uint32_t periodMs) {
    // The lock and heap are set up before the thread is resumed, because its callback uses both.
    InitializeCriticalSection(&lock_);
    heap_ = HeapCreate(0, 0, 0);
    thread_ = base::CThread::NewThread(*this, true, periodMs, false);
    if (thread_) thread_->Resume();
}

CLogThread::~CLogThread() {
    // The thread is stopped and released first, so the drain below is the only reader of the
    // queue.
    if (thread_) {
        thread_->RequestStop();
        thread_.reset();
    }
    // Whatever is still queued is written on the calling thread before the heap that holds the
    // records is destroyed.
    while (WriteFront()) {
    }
    if (heap_ != nullptr) HeapDestroy(heap_);
    heap_ = nullptr;
    DeleteCriticalSection(&lock_);
}

LogRecord* CLogThread::AllocateRecord() {
    if (heap_ == nullptr) return nullptr;
    return static_cast<LogRecord*>(HeapAlloc(heap_, HEAP_ZERO_MEMORY, sizeof(LogRecord)));
}

void CLogThread::FreeRecord(LogRecord* record) {
    if (record != nullptr) HeapFree(heap_, 0, record);
}

void CLogThread::PostRecord(const char* folder, const char* name, bool withTime, const char* sourceFile,
                            int sourceLine, const char* format, ...) {
    va_list args;
    va_start(args, format);
    PostRecordV(folder, name, withTime, sourceFile, sourceLine, format, args);
    va_end(args);
}

void CLogThread::PostRecordV(const char* folder, const char* name, bool withTime, const char* sourceFile,
                             int sourceLine, const char* format, va_list args) {
    if (folder == nullptr || name == nullptr || format == nullptr) return;
    LogRecord* record = AllocateRecord();
    if (record == nullptr) return;

    SYSTEMTIME now;
    GetLocalTime(&now);
    int prefix = 0;
    const size_t capacity = sizeof(record->text);
    if (withTime && sourceFile != nullptr) {
        // snprintf returns the length it wanted, which can exceed capacity for a very long source
        // file name; the check below then skips the body instead of writing past the buffer.
        prefix = snprintf(record->text, capacity, "%02d:%02d:%02d:%03d %s(%d) ", now.wHour, now.wMinute,
                          now.wSecond, now.wMilliseconds, sourceFile, sourceLine);
    } else if (withTime) {
        prefix = snprintf(record->text, capacity, "%02d:%02d:%02d:%03d ", now.wHour, now.wMinute, now.wSecond,
                          now.wMilliseconds);
    } else if (sourceFile != nullptr) {
        prefix = snprintf(record->text, capacity, "%s(%d) ", sourceFile, sourceLine);
    }
    if (prefix < 0) prefix = 0;
    // With the 13-byte prefix "12:03:45:007 ", the body starts at offset 13 with 8179 bytes of
    // room, so it keeps at most 8178 characters plus the terminator.
    if (static_cast<size_t>(prefix) < capacity - 1) {
        vsnprintf(record->text + prefix, capacity - prefix, format, args);
    }
    record->text[capacity - 1] = '\0';  // some runtimes leave a full buffer unterminated

    char path[sizeof(record->path) + 1];
    snprintf(path, sizeof(path), "%s/%s", folder, name);
    // The joined path is cut to 255 bytes, so an overlong folder or name loses its tail.
    CopyCut(record->path, sizeof(record->path), path);

    EnterCriticalSection(&lock_);
    const bool accepted = queue_.size() < kMaxQueued;
    if (accepted) queue_.push_back(record);
    LeaveCriticalSection(&lock_);
    if (!accepted) FreeRecord(record);  // a burst keeps the older lines and loses the newest
}

size_t CLogThread::QueuedCount() {
    EnterCriticalSection(&lock_);
    const size_t count = queue_.size();
    LeaveCriticalSection(&lock_);
    return count;
}

int CLogThread::OnThreadTimeout() {
    while (WriteFront()) {
    }
    return 0;
}

bool CLogThread::WriteFront() {
    EnterCriticalSection(&lock_);
    if (queue_.empty()) {
        LeaveCriticalSection(&lock_);
        return false;
    }
    LogRecord* record = queue_.front();
    queue_.pop_front();
    LeaveCriticalSection(&lock_);
    // The file is written with the lock released, so posting threads never wait on disk access.
    AppendToFile(*record);
    FreeRecord(record);
    return true;
}

void CLogThread::AppendToFile(const LogRecord& record) {
    std::string path(record.path);
    path += ".log";
    // OPEN_ALWAYS with append access creates the file when needed and puts each line at its end;
    // read and write sharing lets other openers of the same file coexist.
    const CHandle file(CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) return;  // that record is lost
    std::string line(record.text);
    line += '\n';
    DWORD written = 0;
    WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}
