// Text conversions across code page 936 with real Chinese text. Expected bytes come from iconv:
//   云手机  GBK d4c6cad6bbfa   UTF-8 e4ba91e6898be69cba
//   手机    UTF-8 e6898be69cba, which read as GBK is 鎵嬫満 (UTF-8 e98eb5e5acabe6ba80)
#include <gtest/gtest.h>

#include "test_support.h"
#include "utilvex/common_operation.h"
#include "utilvex/text_helpers.h"

namespace {
const wchar_t kCloudPhone[] = L"\u4e91\u624b\u673a";  // 云手机
const char kCloudPhoneGbk[] = "d4c6cad6bbfa";
const char kCloudPhoneUtf8[] = "e4ba91e6898be69cba";
}  // namespace

TEST(Conversions, RunsWithCodePage936) {
    ASSERT_EQ(936u, GetACP());
}

TEST(Conversions, BufferForms) {
    std::string gbk = Hex(kCloudPhoneGbk);
    wchar_t* wide = nullptr;
    ASSERT_EQ(3, AnsiToUnicode(gbk.data(), static_cast<int>(gbk.size()), &wide));
    ASSERT_NE(nullptr, wide);
    EXPECT_STREQ(kCloudPhone, wide);
    delete[] wide;

    char* ansi = nullptr;
    ASSERT_EQ(6, UnicodeToAnsi(kCloudPhone, 3, &ansi));
    ASSERT_NE(nullptr, ansi);
    EXPECT_EQ(gbk, std::string(ansi));
    delete[] ansi;

    // Failure and empty input: 0 and no buffer.
    wide = reinterpret_cast<wchar_t*>(1);
    EXPECT_EQ(0, AnsiToUnicode(nullptr, 5, &wide));
    EXPECT_EQ(nullptr, wide);
    EXPECT_EQ(0, AnsiToUnicode("abc", 0, &wide));
    EXPECT_EQ(0, AnsiToUnicode("abc", -1, &wide));
    EXPECT_EQ(0, AnsiToUnicode("abc", 3, nullptr));
    ansi = reinterpret_cast<char*>(1);
    EXPECT_EQ(0, UnicodeToAnsi(nullptr, 3, &ansi));
    EXPECT_EQ(nullptr, ansi);
}

TEST(Conversions, WholeStringForms) {
    std::string gbk = Hex(kCloudPhoneGbk);
    std::string utf8 = Hex(kCloudPhoneUtf8);
    EXPECT_EQ(std::wstring(kCloudPhone), ANSIToUnicode(gbk));
    EXPECT_EQ(gbk, UnicodeToANSI(kCloudPhone));
    EXPECT_EQ(std::wstring(kCloudPhone), UTF8ToUnicode(utf8));
    EXPECT_EQ(utf8, UnicodeToUTF8(kCloudPhone));
    EXPECT_EQ(CStringA(gbk.c_str()), WChar2Char(kCloudPhone));
    EXPECT_EQ(CStringW(kCloudPhone), Char2WChar(CStringA(gbk.c_str())));
    EXPECT_EQ(CString(kCloudPhone), ConvertUtf8ToGBK(utf8.data(), static_cast<int>(utf8.size())));
    EXPECT_EQ(CString(), ConvertUtf8ToGBK(nullptr, 4));

    // Conversion stops at a zero character.
    EXPECT_EQ(std::wstring(L"ab"), ANSIToUnicode(std::string("ab\0cd", 5)));
    EXPECT_EQ(std::string("ab"), UnicodeToANSI(std::wstring(L"ab\0cd", 5)));
    EXPECT_EQ(std::wstring(L"ab"), UTF8ToUnicode(std::string("ab\0cd", 5)));
    EXPECT_EQ(std::string("ab"), UnicodeToUTF8(std::wstring(L"ab\0cd", 5)));
    EXPECT_EQ(std::wstring(), ANSIToUnicode(""));

    // A character without a GBK form becomes the code page's default character.
    EXPECT_EQ(std::string("a?b"), UnicodeToANSI(L"a\u0e01b"));  // a Thai letter
}

TEST(Conversions, MemberRecodingsBetweenGbkAndUtf8) {
    // 手机's UTF-8 bytes stored back read as GBK give 鎵嬫満, and back again.
    CString text = L"\u624b\u673a";
    CCommonOperation::ConvertGBKToUtf8(text);
    EXPECT_EQ(CString(FromCodePage(Hex("e98eb5e5acabe6ba80"), CP_UTF8).c_str()), text);
    EXPECT_EQ(Hex("e6898be69cba"), ToCodePage(text.GetString(), CP_ACP));
    CCommonOperation::ConvertUtf8ToGBK(text);
    EXPECT_EQ(CString(L"\u624b\u673a"), text);

    CString ascii = L"plain 123";
    CCommonOperation::ConvertGBKToUtf8(ascii);
    EXPECT_EQ(CString(L"plain 123"), ascii);
    CString empty;
    CCommonOperation::ConvertUtf8ToGBK(empty);
    EXPECT_TRUE(empty.IsEmpty());
}
