// CLogPrintf: an append-only text log file, one record per call.
//
// The usual call is a temporary per record:
//     CLogPrintf(logPath, L"MyDialog.cpp", __LINE__)(L"opened %s, %d items", name.GetString(), n);
// Each record is preceded by an empty line and starts with the process id, the local time, the
// milliseconds since system start and "source/line". The file is opened and closed per record
// with sharing allowed (no lock), so several threads or processes may append to one file.
//
// The format knows exactly four conversions, without flags or widths:
//   %c  one UTF-16 character (passed as int)     %d  32-bit signed int
//   %f  double, printed in single precision       %s  const wchar_t* (zero-terminated)
// Any other letter after "%" ("%%" included) ends the message there; what was formed is written.
// Pass texts as `.GetString()`, never a CString object itself, and never pass text from outside
// the program as the format.
#pragma once

#include <cstdarg>

#include "utilvex/cstring.h"
#include "utilvex/export.h"

class UTILVEX_API CLogPrintf {
public:
    // logFilePath: full path of the log file (its folder must exist); sourceName and lineNumber
    // are written as "sourceName/lineNumber" in the record's header.
    CLogPrintf(const CString& logFilePath, const CString& sourceName, int lineNumber);
    CLogPrintf(const CLogPrintf& other);
    CLogPrintf& operator=(const CLogPrintf& other);
    virtual ~CLogPrintf();

    // Formats one message and appends one record; a failure to open the file is silent.
    void operator()(const wchar_t* format, ...);

protected:
    CLogPrintf();

    // Appends the formatted message to `out`, taking arguments from `args` and leaving it past
    // the last one taken. False when formatting stopped at an unsupported conversion letter.
    bool Analyze(const wchar_t* format, va_list& args, CString& out);
    // Appends one record holding `message`; false when the file cannot be opened.
    bool WriteToFile(const CString& message);

    CString logFilePath;
    CString sourceName;
    int lineNumber;
};
