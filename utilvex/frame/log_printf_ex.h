// CLogPrintfEx: the library's own logger (inside utilvex only).
//
//     CLogPrintfEx(__FILE__, L"Settingfile.log", __LINE__)(L"open %s failed: %d", path.GetString(), err);
//
// Records go to <executable directory>Log\<log file name> and only when logging is switched on
// for this machine: the marker file Log\config.txt exists beside the host executable, or the
// machine is one of the build's listed log machines. Each record's message starts with the
// library version. Constructing one always makes sure the Log\ folder exists.
#pragma once

#include "utilvex/log_printf.h"

class CLogPrintfEx : public CLogPrintf {
public:
    // sourcePath: ANSI text such as __FILE__ (only the part after its last backslash is kept);
    // logFileName: a file name inside the executable's Log\ folder.
    CLogPrintfEx(const char* sourcePath, const CString& logFileName, int lineNumber);

    // Does nothing unless logging is on; otherwise formats like CLogPrintf and writes
    // " v<version>\n<message>".
    void operator()(const wchar_t* format, ...);

    bool IsEnabled() const { return enabled != 0; }

private:
    int enabled;
};

// The version the library writes into its records.
extern const wchar_t* const kUtilvexVersionText;
