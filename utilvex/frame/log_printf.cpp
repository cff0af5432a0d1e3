// CLogPrintf: formatting of the message and writing of one record per call.
#include "utilvex/log_printf.h"

#include <share.h>

#include <cstdio>
#include <ctime>
#include <string>

namespace {

// Numbers are formed in a buffer of this many wide characters.
constexpr size_t kNumberBufferChars = 100;
// The long date-and-time text of a record is formed in a buffer of this size.
constexpr size_t kTimeBufferChars = 64;

// UTF-16 to the calling thread's ANSI code page; unmapped characters become its default
// character.
std::string ToThreadAnsi(const CString& text) {
    if (text.IsEmpty()) return std::string();
    int count = WideCharToMultiByte(CP_THREAD_ACP, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr,
                                    nullptr);
    if (count <= 0) return std::string();
    std::string out(count, '\0');
    WideCharToMultiByte(CP_THREAD_ACP, 0, text.GetString(), text.GetLength(), &out[0], count, nullptr,
                        nullptr);
    return out;
}

}  // namespace

CLogPrintf::CLogPrintf(const CString& logFilePath, const CString& sourceName, int lineNumber)
    : logFilePath(logFilePath), sourceName(sourceName), lineNumber(lineNumber) {}

CLogPrintf::CLogPrintf() : lineNumber(0) {}

CLogPrintf::CLogPrintf(const CLogPrintf& other) = default;
CLogPrintf& CLogPrintf::operator=(const CLogPrintf& other) = default;
CLogPrintf::~CLogPrintf() = default;

void CLogPrintf::operator()(const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    CString message;
    Analyze(format, args, message);  // a message cut short at a bad conversion is still written
    va_end(args);
    WriteToFile(message);
}

bool CLogPrintf::Analyze(const wchar_t* format, va_list& args, CString& out) {
    if (!format) return true;
    wchar_t number[kNumberBufferChars];
    bool afterPercent = false;
    for (const wchar_t* p = format; *p; ++p) {
        if (!afterPercent) {
            out += *p;
            afterPercent = (*p == L'%');
            continue;
        }
        afterPercent = false;
        switch (*p) {
            case L'c': {
                // A character travels in a 32-bit slot; its low 16 bits are the UTF-16 unit.
                out.Delete(out.GetLength() - 1);
                out += static_cast<wchar_t>(va_arg(args, int) & 0xFFFF);
                break;
            }
            case L'd': {
                out.Delete(out.GetLength() - 1);
                _snwprintf(number, kNumberBufferChars, L"%d", va_arg(args, int));
                number[kNumberBufferChars - 1] = L'\0';
                out += number;
                break;
            }
            case L'f': {
                // The value is narrowed to single precision before printing: 0.1 prints 0.100000.
                out.Delete(out.GetLength() - 1);
                float narrowed = static_cast<float>(va_arg(args, double));
                _snwprintf(number, kNumberBufferChars, L"%f", static_cast<double>(narrowed));
                number[kNumberBufferChars - 1] = L'\0';
                out += number;
                break;
            }
            case L's': {
                out.Delete(out.GetLength() - 1);
                const wchar_t* text = va_arg(args, const wchar_t*);
                out += text ? text : L"(null)";  // a null text is logged, never dereferenced
                break;
            }
            default:
                // No escapes, flags or widths: the message ends here, holding the "%".
                return false;
        }
    }
    return true;
}

bool CLogPrintf::WriteToFile(const CString& message) {
    // Append in text mode with sharing for other readers and writers: no lock is taken, and
    // every record reaches the file in one flush when it is closed.
    FILE* file = _wfsopen(logFilePath.GetString(), L"a", _SH_DENYNO);
    if (!file) return false;

    char timeText[kTimeBufferChars] = {0};
    time_t now = time(nullptr);
    struct tm local = {};
    if (localtime_s(&local, &now) == 0) {
        // "%#c": the runtime's long date-and-time form, with weekday and month names.
        strftime(timeText, sizeof(timeText), "%#c", &local);
    }

    std::string header = "[PID " + std::to_string(GetCurrentProcessId()) + "]  " + timeText + " ( " +
                         std::to_string(static_cast<unsigned long>(GetTickCount())) + " )  ";
    std::string source = ToThreadAnsi(sourceName);
    std::string text = ToThreadAnsi(message);

    fputs("\n", file);  // every record is preceded by an empty line
    fputs(header.c_str(), file);
    fwrite(source.data(), 1, source.size(), file);
    fprintf(file, "/%d", lineNumber);
    fwrite(text.data(), 1, text.size(), file);
    fputs("\n", file);
    fclose(file);

    OutputDebugStringW(message.GetString());
    return true;
}
