/*
 * Formats each line into a 1024-byte buffer and passes it to the sink held in an atomic, so a
 * SetLogSink call on one thread affects later Log calls on any thread.
 */
#include "ui/log.h"

#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace ui {
namespace {

void DebugOutputSink(const char* line) {
    OutputDebugStringA(line);
    OutputDebugStringA("\n");
}

std::atomic<LogSink> g_sink{&DebugOutputSink};

}  // namespace

void SetLogSink(LogSink sink) {
    g_sink.store(sink ? sink : &DebugOutputSink);
}

void Log(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    g_sink.load()(line);
}

}  // namespace ui
