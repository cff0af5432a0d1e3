// The toolkit's own log: load problems (missing files, unknown tags, broken images) go to a sink
// that the program sets; the toolkit itself depends on no log of the program.
#pragma once

namespace ui {

// Receives one line of text without a trailing line feed, in the ANSI code page.
using LogSink = void (*)(const char* line);

// Sets the sink for all threads; nullptr restores the default (OutputDebugStringA).
void SetLogSink(LogSink sink);

// Formats and hands one line to the sink. Texts from outside (file names, attribute values) must
// be passed as "%s" arguments, never as the format.
void Log(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace ui
