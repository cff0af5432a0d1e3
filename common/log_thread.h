// CLogThread: the queue of finished log lines and the thread that appends them to their files.
// Callers format a line into a fixed-size record (from a private heap) and queue it; the writer
// thread takes the records off every 5 ms and appends them, so no caller waits for the disk.
#pragma once

#include <windows.h>

#include <cstdarg>
#include <cstdint>
#include <deque>
#include <memory>

#include "common/thread.h"

// One queued line, allocated zero-filled from the writer's private heap.
struct LogRecord {
    char text[8192];  // the finished line without line end, NUL-terminated (at most 8191 bytes)
    char path[256];   // folder + "/" + name, NUL-terminated (at most 255 bytes); ".log" is added
};
static_assert(sizeof(LogRecord) == 8448, "a log record is one fixed size");

class CLogThread : public base::IThreadEvent {
public:
    static constexpr size_t kMaxQueued = 1000;
    static constexpr uint32_t kWriterPeriodMs = 5;

    // The process's writer: a static object that exists before the entry function runs and
    // is destroyed (with the final drain) after it returns.
    static CLogThread& Instance();

    // A writer of its own (the process's one uses kWriterPeriodMs). A very long period keeps the
    // records queued until destruction, which writes them all.
    explicit CLogThread(uint32_t periodMs);
    // Stops the thread (normal stop wait), writes every record still queued, in order, on the
    // calling thread, then destroys the private heap.
    ~CLogThread() override;

    CLogThread(const CLogThread&) = delete;
    CLogThread& operator=(const CLogThread&) = delete;

    // Builds one record and queues it. Prefix: with time and source file
    // "HH:MM:SS:mmm file(line) ", with time only "HH:MM:SS:mmm ", with a source file only
    // "file(line) ", else none. The line is cut to 8191 bytes. Dropped silently when folder, name
    // or format is missing, when no record can be allocated, or when 1000 records are waiting.
    void PostRecord(const char* folder, const char* name, bool withTime, const char* sourceFile,
                    int sourceLine, const char* format, ...);
    void PostRecordV(const char* folder, const char* name, bool withTime, const char* sourceFile,
                     int sourceLine, const char* format, va_list args);

    size_t QueuedCount();

    // base::IThreadEvent: only the period does work; the writer never uses the wake event.
    int OnThreadStart() override { return 0; }
    int OnThreadEnd() override { return 0; }
    int OnThreadEvent() override { return 0; }
    int OnThreadTimeout() override;

private:
    LogRecord* AllocateRecord();
    void FreeRecord(LogRecord* record);
    // Removes the front record and appends it to its file; false when the queue was empty.
    bool WriteFront();
    static void AppendToFile(const LogRecord& record);

    HANDLE heap_ = nullptr;         // owned private heap of the records
    CRITICAL_SECTION lock_;         // guards queue_ only; never held while formatting or writing
    std::deque<LogRecord*> queue_;  // records owned by this object until written or dropped
    std::unique_ptr<base::CThread> thread_;
};
