// ReadFile and WriteFile: encodings byte for byte, detection, damaged and missing files.
#include <gtest/gtest.h>

#include <windows.h>

#include "settings_test_support.h"
#include "utilvex/setting_file.h"

namespace {

using SF = CSettingFile;

// Writes the low byte and then the high byte of each UTF-16 unit, with no byte-order mark; for
// example L"a" gives "a\0". A surrogate pair is written as its two units.
std::string Utf16Le(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += static_cast<char>(c & 0xFF), out += static_cast<char>(c >> 8);
    return out;
}

// The output is sized to the byte count because each byte yields at most one UTF-16 unit, and is
// then shrunk to the count that MultiByteToWideChar returns. A failure returns 0 and so gives an
// empty string.
std::wstring Gbk(const std::string& bytes) {
    std::wstring out(bytes.size(), L'\0');
    out.resize(MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0],
                                   static_cast<int>(out.size())));
    return out;
}

// Writes text holding a stray U+FEFF in each Unicode mode and checks the exact bytes: the mark
// leads the file and the stray U+FEFF is gone. It then reads the file back in every mode, so the
// mark in the file decides the decoding whatever mode is asked.
TEST(SettingTextIo, EachEncodingWrittenAndReadBackExactly) {
    const std::wstring text =
        L"k=\u4E2D\u6587 \u00E9\u20AC\r\n\xFEFFx=\xD83D\xDE00\r\n";  // with a stray U+FEFF
    const std::wstring clean = L"k=\u4E2D\u6587 \u00E9\u20AC\r\nx=\xD83D\xDE00\r\n";
    const std::string utf8 = "k=\xE4\xB8\xAD\xE6\x96\x87 \xC3\xA9\xE2\x82\xAC\r\nx=\xF0\x9F\x98\x80\r\n";
    const struct {
        SF::TextMode mode;
        std::string bytes;
        std::wstring readBack;
    } rows[] = {
        {SF::TextUtf8, "\xEF\xBB\xBF" + utf8, clean},
        {SF::TextUtf8Fixed, "\xEF\xBB\xBF" + utf8, clean},
        {SF::TextUnicode, "\xFF\xFE" + Utf16Le(clean), clean},
    };
    for (const auto& row : rows) {
        const std::wstring path = ScratchPath(L"enc.txt");
        ASSERT_EQ(SF::WriteFile(path.c_str(), text.c_str(), row.mode), 1);
        EXPECT_EQ(ReadBytes(path), row.bytes) << "mode " << row.mode;
        for (SF::TextMode readMode : {SF::TextAnsi, SF::TextUtf8, SF::TextUnicode, SF::TextUtf8Fixed}) {
            if (row.mode == SF::TextUnicode && readMode == SF::TextUtf8Fixed) continue;  // fixed means UTF-8
            CString back;
            ASSERT_EQ(SF::ReadFile(path.c_str(), back, readMode), 1);
            EXPECT_EQ(back.str(), row.readBack) << "written " << row.mode << " read " << readMode;
        }
    }
    // The system code page: what it cannot hold becomes its default character.
    const std::wstring path = ScratchPath(L"ansi.txt");
    // Only prefixes are compared, because the surrogate pair has no ANSI form and turns into the
    // code page's default character.
    ASSERT_EQ(SF::WriteFile(path.c_str(), L"k=\u4E2D\u6587\xD83D\xDE00", SF::TextAnsi), 1);
    const std::string ansi = ReadBytes(path);
    // Six bytes cover "k=" plus two bytes for each of the two characters.
    EXPECT_EQ(ansi.substr(0, 6), "k=\xD6\xD0\xCE\xC4");
    CString back;
    ASSERT_EQ(SF::ReadFile(path.c_str(), back, SF::TextAnsi), 1);
    EXPECT_EQ(back.str().substr(0, 4), std::wstring(L"k=\u4E2D\u6587"));
}

// Each row writes raw bytes and reads them back in the asked mode. The rows show when the file's
// own mark overrides the mode and when the mode's guess applies.
TEST(SettingTextIo, DetectionOfTheFileEncoding) {
    const struct {
        std::string bytes;
        SF::TextMode asked;
        std::wstring expected;
    } rows[] = {
        // UTF-16 without a mark, ASCII range: read right in every mode but the fixed one.
        {Utf16Le(L"a=1\r\n"), SF::TextAnsi, L"a=1\r\n"},
        {Utf16Le(L"a=1\r\n"), SF::TextUtf8, L"a=1\r\n"},
        {Utf16Le(L"a=1\r\n"), SF::TextUnicode, L"a=1\r\n"},
        {Utf16Le(L"a=1\r\n"), SF::TextUtf8Fixed, L"a"},  // the zero byte ends 8-bit text
        // UTF-8 without a mark is ANSI unless the fixed mode says UTF-8.
        {"a=\xE4\xB8\xAD", SF::TextUtf8, Gbk("a=\xE4\xB8\xAD")},
        {"a=\xE4\xB8\xAD", SF::TextUtf8Fixed, L"a=\u4E2D"},
        // A mark decides whatever was asked.
        {"\xEF\xBB\xBF"
         "a=\xE4\xB8\xAD",
         SF::TextAnsi, L"a=\u4E2D"},
        {"\xFF\xFE" + Utf16Le(L"a=\u4E2D"), SF::TextAnsi, L"a=\u4E2D"},
        {"", SF::TextAnsi, L""},
    };
    for (const auto& row : rows) {
        const std::wstring path = ScratchPath(L"detect.txt");
        ASSERT_TRUE(WriteBytes(path, row.bytes));
        // Starting from "previous" shows that ReadFile replaces the text rather than appending to
        // it, even for an empty file.
        CString text = L"previous";
        ASSERT_EQ(SF::ReadFile(path.c_str(), text, row.asked), 1);
        EXPECT_EQ(text.str(), row.expected) << "asked " << row.asked;
    }
}

// Every damaged file still reads with result 1. The reading is cut at the damage or replaced with
// U+FFFD characters, not rejected.
TEST(SettingTextIo, DamagedFilesGiveTheirDefinedReading) {
    const struct {
        const char* what;
        std::string bytes;
        std::wstring text;
    } rows[] = {
        {"UTF-16 with an odd last byte", "\xFF\xFE" + Utf16Le(L"a=1") + "\x41", L"a=1"},
        {"UTF-16 mark only", "\xFF\xFE", L""},
        {"ANSI stops at a zero byte", std::string("a=1\r\n\0b=2\r\n", 11), L"a=1\r\n"},
        {"UTF-8 stops at a zero byte",
         std::string("\xEF\xBB\xBF"
                     "a=1\0b",
                     8),
         L"a=1"},
        {"UTF-8 mark only", "\xEF\xBB\xBF", L""},
        {"broken UTF-8 after the mark",
         "\xEF\xBB\xBF"
         "a=\xFF\xFE\xE4",
         L"a=\xFFFD\xFFFD\xFFFD"},
    };
    for (const auto& row : rows) {
        const std::wstring path = ScratchPath(L"damaged.txt");
        ASSERT_TRUE(WriteBytes(path, row.bytes));
        CString text = L"previous";
        // All rows are read in TextAnsi mode, so any UTF-8 or UTF-16 reading comes from the mark
        // alone.
        EXPECT_EQ(SF::ReadFile(path.c_str(), text, SF::TextAnsi), 1) << row.what;
        EXPECT_EQ(text.str(), row.text) << row.what;
    }
    // A record cut short: the complete records stay, the piece without separator goes.
    const std::wstring path = ScratchPath(L"cut.ini");
    ASSERT_TRUE(WriteBytes(path, "a=1\r\nb=2\r\nc"));
    // "=" separates key from value and "\r\n" ends a record. The trailing "c" has no "\r\n", so
    // only a and b are loaded.
    SF file(path.c_str(), SF::ModeRead, SF::TextAnsi, L"=", L"\r\n");
    EXPECT_EQ(file.GetValues().size(), 2u);
    EXPECT_STREQ(file.Get(L"b", L"").GetString(), L"2");
}

TEST(SettingTextIo, MissingFilesAndFolders) {
    CString text = L"kept";
    // A missing file gives 0 and leaves the caller's text as it was.
    EXPECT_EQ(SF::ReadFile(ScratchPath(L"missing.txt").c_str(), text, SF::TextAnsi), 0);
    EXPECT_STREQ(text.GetString(), L"kept");

    const std::wstring deep = ScratchPath(L"new") + L"\\sub\\deeper\\file.ini";
    // The folders new\sub\deeper do not exist yet; WriteFile creates them and then succeeds.
    ASSERT_EQ(SF::WriteFile(deep.c_str(), L"a=1\r\n", SF::TextAnsi), 1);
    EXPECT_EQ(ReadBytes(deep), "a=1\r\n");

    EXPECT_EQ(SF::WriteFile(ScratchPath(L"bad") + L"\\con\\<>|.ini", L"x", SF::TextAnsi), 0);
    // An unknown mode still reports success; the next test shows that the file is left empty.
    EXPECT_EQ(SF::WriteFile(ScratchPath(L"odd.ini").c_str(), L"x", static_cast<SF::TextMode>(7)), 1);
}

TEST(SettingTextIo, UnknownTextModeLeavesTheFileEmpty) {
    const std::wstring path = ScratchPath(L"unknown.ini");
    ASSERT_TRUE(WriteBytes(path, "old"));
    // The old content is truncated even though nothing new is written.
    EXPECT_EQ(SF::WriteFile(path.c_str(), L"new", static_cast<SF::TextMode>(7)), 1);
    EXPECT_EQ(ReadBytes(path), "");
}

TEST(SettingTextIo, MutexNameFromThePath) {
    // The expected name is the path upper-cased, with each backslash turned into an underscore,
    // followed by a fixed suffix.
    EXPECT_STREQ(SettingFileMutexName(L"C:\\Program Files\\Kit\\cfg.ini").GetString(),
                 L"C:_PROGRAM FILES_KIT_CFG.INIVORNSET536");
}

}  // namespace

#include <random>

namespace {

// Random bytes, some behind byte-order marks: every mode reads them without failing, and a
// settings object over them holds only keys that the text really has.
TEST(SettingTextIo, RandomBytesNeverBreakTheReader) {
    // A fixed seed makes every case reproducible, and the "case i" in the messages identifies it.
    std::mt19937 rng(1213);
    // The list includes the big-endian UTF-16 mark, which no other test here writes.
    const std::string marks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    const std::wstring path = ScratchPath(L"random.ini");
    for (int i = 0; i < 300; ++i) {
        std::string bytes = marks[rng() % 4];
        const int length = static_cast<int>(rng() % 64);
        for (int k = 0; k < length; ++k) {
            const unsigned r = rng() % 8;
            // r runs from 0 to 7, so '=', '\n' and '\0' each take about an eighth of the bytes.
            // Records, separators and early ends therefore appear often among the random bytes.
            bytes += r == 0 ? '=' : r == 1 ? '\n' : r == 2 ? '\0' : static_cast<char>(rng() & 0xFF);
        }
        ASSERT_TRUE(WriteBytes(path, bytes));
        for (SF::TextMode mode : {SF::TextAnsi, SF::TextUtf8, SF::TextUnicode, SF::TextUtf8Fixed}) {
            CString text;
            ASSERT_EQ(SF::ReadFile(path.c_str(), text, mode), 1) << "case " << i;
            // Every key=value pair that the object finds must appear word for word in the text
            // that ReadFile gives in the same mode.
            SF file(path.c_str(), SF::ModeRead, mode, L"=", L"\n");
            for (const auto& entry : file.GetValues())
                ASSERT_NE(text.Find((entry.first + L"=" + entry.second).GetString()), -1) << "case " << i;
        }
    }
}

}  // namespace
