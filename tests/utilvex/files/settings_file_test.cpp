// CSettingFile's map: reading records, ordering, write-back by mode, and the bytes it leaves.
#include <gtest/gtest.h>

#include "settings_test_support.h"
#include "utilvex/setting_file.h"

namespace {

using SF = CSettingFile;

TEST(SettingFile, KeysOrderedFirstDuplicateWinsWrittenBack) {
    const std::wstring path = ScratchPath(L"order.ini");
    // The key a appears twice and the last record has no terminator.
    ASSERT_TRUE(WriteBytes(path, "b=2\r\na=1\r\na=3"));
    {
        SF file(path.c_str(), SF::ModeWrite, SF::TextAnsi, L"=", L"\r\n");
        // The first a wins, so the later a=3 is dropped. On destruction the map is written back
        // sorted by key, with every record ending in the record separator, the last one too.
        EXPECT_STREQ(file.Get(L"a", L"?").GetString(), L"1");
        EXPECT_EQ(file.GetValues().size(), 2u);
    }
    EXPECT_EQ(ReadBytes(path), "a=1\r\nb=2\r\n");
}

TEST(SettingFile, OnlyTheFirstKeySeparatorSeparates) {
    const std::wstring path = ScratchPath(L"sep.ini");
    ASSERT_TRUE(WriteBytes(path, "k=v=w\nnoseparator\n=empty key\nz=\n"));
    {
        SF file(path.c_str(), SF::ModeReadWrite, SF::TextAnsi, L"=", L"\n");
        // Only the first separator splits, so the value keeps its later =.
        EXPECT_STREQ(file.Get(L"k", L"").GetString(), L"v=w");
        // A record without a separator is dropped, and the write-back does not restore it.
        EXPECT_STREQ(file.Get(L"noseparator", L"absent").GetString(), L"absent");
        EXPECT_STREQ(file.Get(L"", L"?").GetString(), L"empty key");
        EXPECT_STREQ(file.Get(L"z", L"?").GetString(), L"");
    }
    EXPECT_EQ(ReadBytes(path), "=empty key\nk=v=w\nz=\n") << "the record without separator is gone";
}

TEST(SettingFile, MultiCharacterSeparators) {
    const std::wstring path = ScratchPath(L"multi.txt");
    // The trailing || does not add an empty record, so only two keys are read.
    ASSERT_TRUE(WriteBytes(path, "one::1||two::2::x||"));
    SF file(path.c_str(), SF::ModeRead, SF::TextAnsi, L"::", L"||");
    EXPECT_STREQ(file.Get(L"two", L"").GetString(), L"2::x");
    EXPECT_EQ(file.GetValues().size(), 2u);
}

TEST(SettingFile, EmptyMapIsNeverWritten) {
    const std::wstring path = ScratchPath(L"empty.ini");
    ASSERT_TRUE(WriteBytes(path, "a=1\r\nb=2\r\n"));
    {
        SF file(path.c_str(), SF::ModeWrite, SF::TextAnsi, L"=", L"\r\n");
        // Del returns 1 when the key was there and 0 when it was not.
        EXPECT_EQ(file.Del(L"a"), 1);
        EXPECT_EQ(file.Del(L"a"), 0);
        EXPECT_EQ(file.Del(L"b"), 1);
    }
    // Both keys were deleted, so the map is empty at destruction and the file keeps its old bytes.
    EXPECT_EQ(ReadBytes(path), "a=1\r\nb=2\r\n");
}

TEST(SettingFile, ReadModeNeverWrites) {
    const std::wstring path = ScratchPath(L"readonly.ini");
    ASSERT_TRUE(WriteBytes(path, "a=1\r\n"));
    {
        SF file(path.c_str(), SF::ModeRead, SF::TextAnsi, L"=", L"\r\n");
        // Set succeeds in read mode, but the file itself is never changed.
        EXPECT_EQ(file.Set(L"a", L"2"), 1);
        EXPECT_STREQ(file.Get(L"a", L"").GetString(), L"2") << "changes live in the object";
    }
    EXPECT_EQ(ReadBytes(path), "a=1\r\n");
}

TEST(SettingFile, KeysAreCaseSensitiveAndOrderedByCodeUnits) {
    const std::wstring path = ScratchPath(L"case.ini");
    {
        SF file(path.c_str(), SF::ModeWrite, SF::TextAnsi, L"=", L"\r\n");
        // A missing file gives an empty map rather than an error.
        EXPECT_TRUE(file.GetValues().empty()) << "missing file: empty map";
        file.Set(L"a", L"small");
        file.Set(L"B", L"capital");
        file.Set(L"A", L"capital a");
        EXPECT_STREQ(file.Get(L"b", L"none").GetString(), L"none");
    }
    // Sorted by code unit: A (0x41) before B (0x42) before a (0x61).
    EXPECT_EQ(ReadBytes(path), "A=capital a\r\nB=capital\r\na=small\r\n");
}

TEST(SettingFile, CopiesAreIndependentAndTheLastDestroyedWins) {
    const std::wstring path = ScratchPath(L"copies.ini");
    {
        SF first(path.c_str(), SF::ModeReadWrite, SF::TextAnsi, L"=", L"\r\n");
        first.Set(L"k", L"first");
        {
            // The copy has its own map: its changes do not reach first.
            SF second(first);
            EXPECT_STREQ(second.Get(L"k", L"").GetString(), L"first");
            second.Set(L"k", L"second");
            second.Set(L"only", L"in second");
        }
        // Each object writes its own map when it is destroyed, so second's version stands until
        // first is destroyed and replaces it.
        EXPECT_EQ(ReadBytes(path), "k=second\r\nonly=in second\r\n");
        EXPECT_STREQ(first.Get(L"k", L"").GetString(), L"first");
    }
    EXPECT_EQ(ReadBytes(path), "k=first\r\n");
}

TEST(SettingFile, ChineseValuesInEveryWritingEncoding) {
    const std::wstring value = L"\u4E91\u624B\u673A";
    const struct {
        SF::TextMode mode;
        std::string bytes;
    } rows[] = {
        {SF::TextAnsi, "name=\xD4\xC6\xCA\xD6\xBB\xFA\n"},  // code page 936
        {SF::TextUtf8, "\xEF\xBB\xBFname=\xE4\xBA\x91\xE6\x89\x8B\xE6\x9C\xBA\n"},
        {SF::TextUnicode, std::string("\xFF\xFEn\0a\0m\0e\0=\0\x91\x4E\x4B\x62\x3A\x67\n\0", 20)},
        {SF::TextUtf8Fixed, "\xEF\xBB\xBFname=\xE4\xBA\x91\xE6\x89\x8B\xE6\x9C\xBA\n"},
    };
    // Every row reuses one path. Write mode replaces the previous row's file, and the read uses
    // the same text mode it was written with.
    for (const auto& row : rows) {
        const std::wstring path = ScratchPath(L"zh.ini");
        {
            SF file(path.c_str(), SF::ModeWrite, row.mode, L"=", L"\n");
            file.Set(L"name", value.c_str());
        }
        // In the Unicode row the separators are written in UTF-16 too: 2 bytes of byte-order mark
        // plus 9 characters of 2 bytes each make the 20 bytes. Both UTF-8 modes give the same
        // bytes with a byte-order mark.
        EXPECT_EQ(ReadBytes(path), row.bytes) << "mode " << row.mode;
        SF back(path.c_str(), SF::ModeRead, row.mode, L"=", L"\n");
        EXPECT_EQ(back.Get(L"name", L"").str(), value) << "mode " << row.mode;
    }
}

}  // namespace
