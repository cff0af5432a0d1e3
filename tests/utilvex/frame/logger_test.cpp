// CLogPrintf: the record layout on disk and the formatting table.
#include <gtest/gtest.h>

#include <climits>
#include <regex>
#include <string>

#include "test_support.h"
#include "utilvex/log_printf.h"

namespace {

// Opens the protected members for the formatting table.
class ProbeLog : public CLogPrintf {
public:
    // The source name and line are fixed here because this probe is only used to reach the
    // protected Analyze and WriteToFile, never to write full records.
    ProbeLog(const CString& path) : CLogPrintf(path, L"probe.cpp", 1) {}
    // Formats through Analyze: the text formed and whether formatting ran to the end.
    std::pair<std::wstring, bool> Format(const wchar_t* format, ...) {
        va_list args;
        va_start(args, format);
        CString out(L"<");  // Analyze appends to what the text already holds
        // The flag is false when Analyze stops early at a conversion it does not take, such as
        // "%x" or "%5d" in the table below; the text formed up to that point is kept in out.
        bool complete = Analyze(format, args, out);
        va_end(args);
        // The text is copied into a std::wstring before out goes out of scope, so the pair stays
        // valid for the table.
        return {out.GetString(), complete};
    }
    // Goes straight to WriteToFile, without the PID, time and source header that the call operator
    // adds; it returns false when the file cannot be opened.
    bool Write(const CString& message) { return WriteToFile(message); }
};

// "\r\n[PID <pid>]  <time> ( <ticks> )  <source>/<line><message>\r\n", captured.
const std::regex kRecord(
    "\r\n\\[PID ([0-9]+)\\]  ([^\r\n]+) \\( ([0-9]+) \\)  ([^/\r\n]*)/([0-9]+)([^\r]*)\r\n");

}  // namespace

TEST(CLogPrintfRecord, OneRecordHasTheHeaderSourceLineAndMessage) {
    std::wstring path = MakeScratchFolder(L"log_record") + L"one.log";
    // The tick count is read on both sides of the write, so the number in the header has to fall
    // between the two readings.
    DWORD ticksBefore = GetTickCount();
    CLogPrintf(path.c_str(), L"Dialog.cpp", 417)(L"opened %s with %d items", L"list", 12);
    DWORD ticksAfter = GetTickCount();

    std::string bytes = ReadFileBytes(path);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(bytes, m, kRecord)) << bytes;
    EXPECT_EQ(std::to_string(GetCurrentProcessId()), m[1].str());
    // The long date-and-time form: names of weekday and month, the year and the time of day.
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Weekday and month are matched as capitalised English words ending in "day", so this check
    // expects an English long-date format.
    EXPECT_TRUE(std::regex_search(m[2].str(), std::regex("[A-Z][a-z]+day, [A-Z][a-z]+ [0-9]{1,2}, [0-9]{4}")))
        << m[2].str();
    EXPECT_NE(std::string::npos, m[2].str().find(std::to_string(now.wYear))) << m[2].str();
    EXPECT_TRUE(std::regex_search(m[2].str(), std::regex("[0-9]{1,2}:[0-9]{2}:[0-9]{2}"))) << m[2].str();
    // Group 3 is the tick count in parentheses; it is compared as unsigned long against the DWORD
    // readings.
    unsigned long ticks = std::stoul(m[3].str());
    EXPECT_GE(ticks, ticksBefore);
    EXPECT_LE(ticks, ticksAfter);
    EXPECT_EQ("Dialog.cpp", m[4].str());
    EXPECT_EQ("417", m[5].str());
    EXPECT_EQ("opened list with 12 items", m[6].str());
}

TEST(CLogPrintfRecord, EveryRecordIsPrecededByAnEmptyLineAndAppended) {
    std::wstring path = MakeScratchFolder(L"log_two") + L"two.log";
    CLogPrintf log(path.c_str(), L"a.cpp", 1);
    log(L"first");
    log(L"second");
    std::string bytes = ReadFileBytes(path);
    // regex_match must cover the whole file. This shows the file holds exactly two records, each
    // opening with CRLF and closing with CRLF, and that the second call appended rather than
    // overwrote.
    std::regex two("\r\n\\[PID [^\r\n]*a\\.cpp/1first\r\n\r\n\\[PID [^\r\n]*a\\.cpp/1second\r\n");
    EXPECT_TRUE(std::regex_match(bytes, two)) << bytes;
}

TEST(CLogPrintfRecord, ChineseTextIsWrittenInTheAnsiCodePage) {
    std::wstring path = MakeScratchFolder(L"log_gbk") + L"gbk.log";
    CLogPrintf(path.c_str(), L"\u4e91.cpp", 3)(L"%s", L"\u4e91\u624b\u673a");  // 云.cpp, 云手机
    std::string bytes = ReadFileBytes(path);
    // GBK bytes of 云 and 云手机 (from iconv).
    EXPECT_NE(std::string::npos, bytes.find(Hex("d4c6") + ".cpp/3" + Hex("d4c6cad6bbfa") + "\r\n")) << bytes;
}

// Neither a direct write, a format call nor a full record creates the missing folder. CLogPrintf
// makes no folder, unlike CLogPrintfEx.
TEST(CLogPrintfRecord, MissingFolderMeansNoFileAndFalse) {
    std::wstring folder = MakeScratchFolder(L"log_missing") + L"absent\\";
    ProbeLog log((folder + L"x.log").c_str());
    EXPECT_FALSE(log.Write(L"lost"));
    log.Format(L"%d", 1);
    CLogPrintf((folder + L"x.log").c_str(), L"s", 1)(L"lost too");
    EXPECT_FALSE(DirectoryExists(folder));
    EXPECT_FALSE(FileExists(folder + L"x.log"));
}

TEST(CLogPrintfRecord, AMessageCutShortIsStillWritten) {
    std::wstring path = MakeScratchFolder(L"log_cut") + L"cut.log";
    // Analyze stops after the first "%" (see the conversion table), so "tail" is dropped, but the
    // record is still written and still ends with CRLF.
    CLogPrintf(path.c_str(), L"s.cpp", 9)(L"%d%%tail", 5);
    std::string bytes = ReadFileBytes(path);
    EXPECT_TRUE(std::regex_search(bytes, std::regex("s\\.cpp/95%\r\n$"))) << bytes;
}

TEST(CLogPrintfRecord, CopiesWriteToTheSameFile) {
    std::wstring path = MakeScratchFolder(L"log_copy") + L"copy.log";
    // The copy and the assigned object keep the original's path, source name and line, so both
    // records carry "orig.cpp/5".
    CLogPrintf original(path.c_str(), L"orig.cpp", 5);
    CLogPrintf copy(original);
    CLogPrintf assigned(L"elsewhere.log", L"x", 0);
    assigned = original;
    copy(L"c");
    assigned(L"a");
    std::string bytes = ReadFileBytes(path);
    EXPECT_NE(std::string::npos, bytes.find("orig.cpp/5c\r\n"));
    EXPECT_NE(std::string::npos, bytes.find("orig.cpp/5a\r\n"));
}

TEST(CLogPrintfFormat, ConversionTable) {
    ProbeLog log(L"unused.log");
    struct Case {
        std::pair<std::wstring, bool> got;
        std::wstring expected;
        bool complete;
    };
    // Each Format call runs while the array is being initialised, in order, and each one appends
    // to its own fresh "<" text.
    const Case cases[] = {
        {log.Format(L"%d%%", 5), L"<5%", false},  // "%%" is no escape: stops after one "%"
        {log.Format(L"%d%%tail", 5), L"<5%", false},
        {log.Format(L"%f", 0.1), L"<0.100000", true},  // narrowed to single precision
        {log.Format(L"%f", 1.0 / 3), L"<0.333333", true},
        {log.Format(L"%f", 16777217.0), L"<16777216.000000", true},  // float has 24 bits
        {log.Format(L"%c%c", L'O', 0x10000 + L'K'), L"<OK", true},   // low 16 bits of the slot
        {log.Format(L"%c", 0x4e91), L"<\u4e91", true},
        {log.Format(L"%s=%d", L"\u540d", -3), L"<\u540d=-3", true},
        {log.Format(L"%d|%d", INT_MIN, INT_MAX), L"<-2147483648|2147483647", true},
        {log.Format(L"100%"), L"<100%", true},    // a "%" at the very end stays
        {log.Format(L"a%5d", 7), L"<a%", false},  // no widths
        {log.Format(L"%x", 7), L"<%", false},
        {log.Format(L"%ld", 7L), L"<%", false},
        {log.Format(L"plain text"), L"<plain text", true},
        {log.Format(L""), L"<", true},
        {log.Format(L"%s", static_cast<const wchar_t*>(nullptr)), L"<(null)", true},
        {log.Format(L"%d %s %f %c", 1, L"two", 3.5, L'4'), L"<1 two 3.500000 4", true},
    };
    // The array's size divided by one element's size gives the row count; the index in each
    // failure message names the failing row.
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        EXPECT_EQ(cases[i].expected, cases[i].got.first) << "case " << i;
        EXPECT_EQ(cases[i].complete, cases[i].got.second) << "case " << i;
    }
}
