// CLogPrintfEx: the library's own records, switched on per machine.
#include "frame/log_printf_ex.h"

#include "frame/log_machine.h"
#include "utilvex/common_operation.h"

const wchar_t* const kUtilvexVersionText = L"1.1.0020";

namespace {

// The source path as given by __FILE__, read through the calling thread's ANSI code page.
CString SourceFileName(const char* sourcePath) {
    CString path;
    if (sourcePath && *sourcePath) {
        int count = MultiByteToWideChar(CP_THREAD_ACP, 0, sourcePath, -1, nullptr, 0);
        if (count > 1) {
            MultiByteToWideChar(CP_THREAD_ACP, 0, sourcePath, -1, path.GetBufferSetLength(count), count);
            path.ReleaseBuffer();
        }
    }
    int slash = path.ReverseFind(L'\\');
    return slash < 0 ? path : path.Mid(slash + 1);
}

}  // namespace

CLogPrintfEx::CLogPrintfEx(const char* sourcePath, const CString& logFileName, int line) {
    const CString logFolder = CCommonOperation::GetExeFileDirectory() + L"Log\\";
    // The folder is made whether or not logging is on, so that dropping config.txt into it is
    // all it takes to switch logging on.
    if (!CCommonOperation::IsDirectory(logFolder)) CCommonOperation::MakeSureDirPathExists(logFolder);

    enabled = GetFileAttributesW((logFolder + L"config.txt").GetString()) != INVALID_FILE_ATTRIBUTES;
    if (!enabled) enabled = IsLogMachine();

    logFilePath = logFolder + logFileName;
    sourceName = SourceFileName(sourcePath);
    lineNumber = line;
}

void CLogPrintfEx::operator()(const wchar_t* format, ...) {
    if (!enabled) return;
    va_list args;
    va_start(args, format);
    CString message;
    Analyze(format, args, message);  // a message cut short at a bad conversion is still written
    va_end(args);

    CString record;
    record.Format(L" v%s\n%s", kUtilvexVersionText, message.GetString());
    WriteToFile(record);
}
