// Local date and time texts, timestamps and date parsing.
#include <gtest/gtest.h>

#include <regex>

#include "test_support.h"
#include "utilvex/common_operation.h"
#include "utilvex/text_helpers.h"

namespace {

// The local time fields of a moment given in UTC seconds since 1970.
SYSTEMTIME LocalFieldsOf(__int64 utcSeconds) {
    // Builds a FILETIME from UTC seconds: 11644473600 is the number of seconds from 1601, where
    // FILETIME starts, to 1970, and FILETIME counts 100-nanosecond ticks, so there are 10000000
    // per second. For example, 0 seconds gives 116444736000000000 ticks.
    ULARGE_INTEGER ticks;
    ticks.QuadPart = (static_cast<ULONGLONG>(utcSeconds) + 11644473600ULL) * 10000000ULL;
    FILETIME utc = {ticks.LowPart, ticks.HighPart};
    SYSTEMTIME utcFields, localFields;
    FileTimeToSystemTime(&utc, &utcFields);
    // A null time zone means the machine's current zone, so these are the fields the local clock
    // showed at that moment, which SystemTimeToTimet is expected to turn back into the same
    // seconds.
    SystemTimeToTzSpecificLocalTime(nullptr, &utcFields, &localFields);
    return localFields;
}

// Gives ANSI code page bytes so the texts can be matched with std::regex and compared with
// std::string.
std::string Narrow(const CString& text) {
    return ToCodePage(text.GetString(), CP_ACP);
}

}  // namespace

TEST(TimeHelpers, LocalTextsHaveTheirFormats) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::string date = Narrow(CCommonOperation::GetPCLocalDate());
    // Eight digits whose first four equal the local year, which is a year-month-day form.
    EXPECT_TRUE(std::regex_match(date, std::regex("[0-9]{8}"))) << date;
    EXPECT_EQ(std::to_string(now.wYear), date.substr(0, 4));
    EXPECT_TRUE(std::regex_match(Narrow(CCommonOperation::GetPCLocalTime()),
                                 std::regex("[0-2][0-9][0-5][0-9][0-6][0-9]")));
    // The same six time digits, then four digits of milliseconds whose first is 0, since
    // milliseconds stay below 1000.
    EXPECT_TRUE(std::regex_match(Narrow(CCommonOperation::GetPCLocalUTime()),
                                 std::regex("[0-2][0-9][0-5][0-9][0-6][0-9]0[0-9]{3}")));
}

TEST(TimeHelpers, TimestampIsMillisecondsSince1970) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER ticks = {{now.dwLowDateTime, now.dwHighDateTime}};
    // FILETIME ticks divided by 10000 are milliseconds since 1601, and subtracting 11644473600000
    // gives milliseconds since 1970. The 2000 ms tolerance covers the time between the two reads.
    long long expected = static_cast<long long>(ticks.QuadPart / 10000ULL - 11644473600000ULL);
    long long stamp = std::stoll(CCommonOperation::GetPCLocalTimestamp().GetString());
    EXPECT_NEAR(static_cast<double>(expected), static_cast<double>(stamp), 2000.0);
}

TEST(TimeHelpers, SystemTimeToTimetTakesTheFieldsAsLocalTime) {
    // Each moment goes to local fields and back, so the round trip must return the same second
    // whatever the machine's zone. 86400 * 2 is two days after 1970.
    const __int64 moments[] = {1577836800 /* 2020-01-01 00:00:00 UTC */, 1720000000, 86400 * 2};
    for (__int64 moment : moments)
        EXPECT_EQ(moment, CCommonOperation::SystemTimeToTimet(LocalFieldsOf(moment)));
    // The fields are year, month, day of week, day, hour, minute, second and milliseconds. A date
    // in 1899 gives 0.
    SYSTEMTIME old = {1899, 12, 0, 31, 23, 0, 0, 0};
    EXPECT_EQ(0, CCommonOperation::SystemTimeToTimet(old));
}

TEST(TimeHelpers, GetTimeFromStringParsesTheUsersDateForm) {
    // The expected value comes from SystemTimeToTimet, so both the slash form with an unpadded
    // month and the dash form must read the same fields as local time.
    SYSTEMTIME fields = {2021, 3, 0, 14, 15, 9, 26, 0};
    __int64 expected = CCommonOperation::SystemTimeToTimet(fields);
    EXPECT_EQ(expected, GetTimeFromString(L"2021/3/14 15:09:26"));
    EXPECT_EQ(expected, GetTimeFromString(L"2021-03-14 15:09:26"));
    EXPECT_EQ(0, GetTimeFromString(L"not a date"));
    EXPECT_EQ(0, GetTimeFromString(L""));
    // A date before 1900 gives 0, like text that is not a date.
    EXPECT_EQ(0, GetTimeFromString(L"1899/12/31 10:00:00"));
}
