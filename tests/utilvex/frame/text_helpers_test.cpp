// Splitting, versions, hot-key modifiers, UTF-8 decoding, common runs and random texts.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "test_support.h"
#include "utilvex/common_operation.h"
#include "utilvex/text_helpers.h"

namespace {

// Builds a vector of CString from literal items, so each table row can state its expected pieces
// inline.
std::vector<CString> Texts(std::initializer_list<const wchar_t*> items) {
    std::vector<CString> out;
    for (const wchar_t* item : items) out.push_back(item);
    return out;
}

}  // namespace

// A trailing separator gives an empty last piece, while an empty text gives no pieces. With a
// separator longer than one character, "a|||b" is matched at the first "||" found scanning from
// the left, which leaves "|b" as the second piece. An empty separator returns the whole text as
// one piece.
TEST(SplitString, TextFormsTable) {
    const struct {
        const wchar_t* text;
        const wchar_t* separator;
        std::vector<CString> pieces;
    } cases[] = {
        {L"a;b;", L";", Texts({L"a", L"b", L""})},  // two records, each followed by the separator
        {L"a;b", L";", Texts({L"a", L"b"})},
        {L"a", L";", Texts({L"a"})},
        {L";", L";", Texts({L"", L""})},
        {L";;a", L";", Texts({L"", L"", L"a"})},
        {L"", L";", Texts({})},
        {L"k1=v1||k2=v2||", L"||", Texts({L"k1=v1", L"k2=v2", L""})},
        {L"a|||b", L"||", Texts({L"a", L"|b"})},
        {L"\u4e91,\u624b", L",", Texts({L"\u4e91", L"\u624b"})},
        {L"abc", L"", Texts({L"abc"})},
    };
    for (const auto& c : cases) {
        // "stale" shows that the member form clears the list before adding pieces.
        std::vector<CString> pieces = Texts({L"stale"});
        CCommonOperation::SplitString(c.text, pieces, CString(c.separator));
        EXPECT_EQ(c.pieces, pieces) << c.text << " / " << c.separator;
    }
    std::vector<CString> pieces;
    CCommonOperation::SplitString(L"x,y,", pieces, L',');  // one-character form
    EXPECT_EQ(Texts({L"x", L"y", L""}), pieces);
}

TEST(SplitString, NumberForms) {
    std::vector<int> ints = {99};
    CCommonOperation::SplitString(L"1,x,-3,4,", ints, L",");
    // Pieces that are not numbers, and the empty piece after the trailing comma, both become 0.
    EXPECT_EQ((std::vector<int>{1, 0, -3, 4, 0}), ints);

    std::vector<unsigned int> unsignedInts = {99};
    CCommonOperation::SplitString(L"7.8.4000000000", unsignedInts, L".");
    ASSERT_EQ(3u, unsignedInts.size());
    EXPECT_EQ(7u, unsignedInts[0]);
    EXPECT_EQ(8u, unsignedInts[1]);

    std::set<int> set = {42};
    CCommonOperation::SplitString(L"3;1;3", set, L";");
    // The set is cleared first, so 42 goes, and the duplicate 3 is stored once.
    EXPECT_EQ((std::set<int>{1, 3}), set);
    CCommonOperation::SplitString(L"", set, L";");
    // Unlike the free forms below, the member form clears the container even for an empty text.
    EXPECT_TRUE(set.empty());
}

TEST(SplitString, FreeFormsLeaveTheListAloneForAnEmptyText) {
    std::vector<CString> pieces = Texts({L"keep"});
    // For an empty text the free form leaves the list as it was; for a non-empty text it replaces
    // it, so "keep" is gone afterwards.
    SplitString(L"", pieces, L';');
    EXPECT_EQ(Texts({L"keep"}), pieces);
    SplitString(L"a;b", pieces, L';');
    EXPECT_EQ(Texts({L"a", L"b"}), pieces);

    std::vector<int> numbers = {5};
    SplitString(L"", numbers, L',');
    EXPECT_EQ(std::vector<int>{5}, numbers);
    SplitString(L"10,20", numbers, L',');
    EXPECT_EQ((std::vector<int>{10, 20}), numbers);
}

TEST(CompareVer, Table) {
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        wchar_t separator;
        int result;
    } cases[] = {
        {L"1.10", L"1.9", L'.', 1},  {L"2.1", L"10.0", L'.', -1},   {L"1.2", L"1.2.5", L'.', 0},
        {L"1.2.5", L"1.2", L'.', 0}, {L"3.0.1", L"3.0.1", L'.', 0}, {L"1.1.0020", L"1.1.20", L'.', 0},
        {L"1,5", L"1,4", L',', 1},   {L"", L"1", L'.', 0},          {L"x.1", L"0.2", L'.', -1},
        {L"1.2", L"1.2", L',', 0},   {L"1.3", L"1.2", L',', 0},  // no separator: "1" against "1"
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, CCommonOperation::CompareVer(c.a, c.b, c.separator)) << c.a << " vs " << c.b;
}

TEST(ChangeModifiers, Table) {
    const int cases[][2] = {{1, 4}, {4, 1}, {3, 6}, {9, 4}, {2, 2}, {5, 5}, {7, 7}, {8, 0}, {15, 7}, {0, 0}};
    // Each row is input then expected. Input bits 1 and 4 trade places (1→4, 4→1, 3→6), bit 2
    // stays, and bit 8 is dropped, so 8→0, 9→4 and 15→7.
    for (const auto& c : cases) EXPECT_EQ(c[1], ChangeModifiers(static_cast<WORD>(c[0]))) << c[0];
}

TEST(Utf8Decode, Table) {
    const struct {
        std::string bytes;
        int start;
        unsigned int code;
        int next;
    } cases[] = {
        {"A", 0, 65, 1},
        {Hex("c3a9"), 0, 0xE9, 2},
        {Hex("e4ba91"), 0, 0x4E91, 3},
        {Hex("f09f9880"), 0, 0x1F600, 4},
        {"x" + Hex("e6898b"), 1, 0x624B, 4},
        {Hex("ff41"), 0, 63, 1},    // invalid lead byte
        {Hex("8041"), 0, 63, 1},    // a continuation byte cannot lead
        {Hex("e4ba"), 0, 63, 1},    // cut short by the terminating zero: no read past it
        {Hex("c341"), 0, 0xC1, 2},  // following bytes are taken as they are
    };
    for (const auto& c : cases) {
        int position = c.start;
        // utf8_decode returns the code point and moves position past the bytes it used. Every
        // invalid case returns 63 and advances by one byte.
        EXPECT_EQ(c.code, utf8_decode(c.bytes.c_str(), &position)) << c.bytes;
        EXPECT_EQ(c.next, position) << c.bytes;
    }
    int position = 0;
    // A null text also returns 63.
    EXPECT_EQ(63u, utf8_decode(nullptr, &position));
}

TEST(StrLcs, Table) {
    const char* run = nullptr;
    const char a[] = "abcdef";
    // The longest common run is "cde", 3 bytes, and run points at its start inside the first
    // argument, a + 2.
    EXPECT_EQ(3, STR_LCS(a, 6, "zcdez", 5, &run));
    EXPECT_EQ(a + 2, run);
    EXPECT_EQ(6, STR_LCS(a, 6, "abcdef", 6, nullptr));
    EXPECT_EQ(0, STR_LCS("abc", 3, "xyz", 3, &run));
    // When there is no common run the result is 0 and run is set to null.
    EXPECT_EQ(nullptr, run);
    EXPECT_EQ(-1, STR_LCS(nullptr, 3, "xyz", 3, &run));
    EXPECT_EQ(-1, STR_LCS("abc", 3, nullptr, 3, &run));
    // A zero or negative length gives 0, while a null pointer gives -1.
    EXPECT_EQ(0, STR_LCS("abc", 0, "abc", 3, &run));
    EXPECT_EQ(0, STR_LCS("abc", -5, "abc", 3, &run));
    // Bytes, not characters: lengths count bytes and zero bytes take part.
    EXPECT_EQ(3, STR_LCS("a\0b", 3, "xa\0b", 4, &run));
}

TEST(TrimAndServerText, Table) {
    CString text = L" \t a b \r\n";
    // Spaces, tabs, CR and LF are removed from both ends, and the return is 1.
    EXPECT_EQ(1, CCommonOperation::DeleteLeftRightEmptyStr(text));
    EXPECT_EQ(CString(L"a b"), text);

    // GBK bytes of 云手机 (from iconv) packed two a character into a wide text.
    std::string gbk = Hex("d4c6cad6bbfa");
    // The six bytes are reinterpreted as three wide characters, so the text carries the raw bytes
    // in order.
    CString packed(reinterpret_cast<const wchar_t*>(gbk.data()), static_cast<int>(gbk.size() / 2));
    EXPECT_EQ(CString(L"\u4e91\u624b\u673a"), CCommonOperation::ServerStrToLocalStr(packed));
    // Ordinary wide text stops at its first zero byte: L"ab" is 61 00 62 00.
    EXPECT_EQ(CString(L"a"), CCommonOperation::ServerStrToLocalStr(L"ab"));
    EXPECT_EQ(CString(), CCommonOperation::ServerStrToLocalStr(L""));
}

TEST(RandomTexts, RangesAndAlphabet) {
    // The range is half-open, [low, high). When both bounds are equal the low bound comes back.
    EXPECT_EQ(5, CCommonOperation::RandNum(5, 5));
    for (int i = 0; i < 20; ++i) {
        int n = CCommonOperation::RandNum(10, 13);
        EXPECT_GE(n, 10);
        EXPECT_LT(n, 13);
    }
    int wide = CCommonOperation::RandNum(-2000000000, 2000000000);  // span beyond int: no overflow
    EXPECT_GE(wide, -2000000000);
    EXPECT_LT(wide, 2000000000);

    CString random = GenerateRandomNumber(32);
    // Each of the 32 characters is a digit or an uppercase letter from A to F.
    ASSERT_EQ(32, random.GetLength());
    for (int i = 0; i < random.GetLength(); ++i)
        EXPECT_NE(nullptr, wcschr(L"0123456789ABCDEF", random[i])) << random.GetString();
    EXPECT_TRUE(GenerateRandomNumber(0).IsEmpty());
    // A length of zero or below gives an empty text.
    EXPECT_TRUE(GenerateRandomNumber(-3).IsEmpty());
}
