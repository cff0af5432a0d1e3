// CCommonOperation: local date and time texts and conversions.
#include "utilvex/common_operation.h"

#include <ctime>

namespace {

// Seconds since 1970 of the fields taken as local time; 0 before 1900, -1 when not a time.
__int64 LocalFieldsToSeconds(const SYSTEMTIME& time) {
    // Years before 1900 give 0 without calling the runtime at all.
    if (time.wYear < 1900) return 0;
    struct tm fields = {};
    fields.tm_year = time.wYear - 1900;
    fields.tm_mon = time.wMonth - 1;
    fields.tm_mday = time.wDay;
    fields.tm_hour = time.wHour;
    fields.tm_min = time.wMinute;
    fields.tm_sec = time.wSecond;
    fields.tm_isdst = -1;  // the runtime decides whether daylight saving applies
    // _mktime64 normalises out-of-range fields and returns -1 when the time cannot be represented.
    return static_cast<__int64>(_mktime64(&fields));
}

}  // namespace

CString CCommonOperation::GetPCLocalDate() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString text;
    // Zero-padded YYYYMMDD: month 3 and day 5 give "...0305", eight characters in all.
    text.Format(L"%04d%02d%02d", now.wYear, now.wMonth, now.wDay);
    return text;
}

CString CCommonOperation::GetPCLocalTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString text;
    // HHMMSS: 9:05:07 gives "090507".
    text.Format(L"%02d%02d%02d", now.wHour, now.wMinute, now.wSecond);
    return text;
}

CString CCommonOperation::GetPCLocalUTime() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString text;
    // Milliseconds take four digits although they stay below 1000, so 7 ms ends the text in "0007"
    // and the text is ten characters long.
    text.Format(L"%02d%02d%02d%04d", now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    return text;
}

CStringA CCommonOperation::GetPCLocalTimestamp() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    __int64 seconds = LocalFieldsToSeconds(now);
    // A -1 from the conversion becomes 0, so the text then holds only the milliseconds.
    if (seconds < 0) seconds = 0;
    CStringA text;
    // Milliseconds since 1970: 1000 seconds and 250 ms give "1000250".
    text.Format("%I64d", static_cast<__int64>(seconds * 1000 + now.wMilliseconds));
    return text;
}

__int64 CCommonOperation::SystemTimeToTimet(const SYSTEMTIME& time) {
    // Keeps the helper's results: 0 before 1900 and -1 for an unrepresentable time.
    return LocalFieldsToSeconds(time);
}
