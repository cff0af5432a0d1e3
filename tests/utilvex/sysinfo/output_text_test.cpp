// COutputText (library-internal): output decoded read by read gives the same text as the whole
// output decoded at once by the system, wherever the reads split it.
#include <gtest/gtest.h>

#include <random>

#include "sysinfo/output_text.h"
#include "sysinfo_test_support.h"

namespace {

std::wstring DecodePieces(const std::string& bytes, const std::vector<size_t>& cuts, bool utf8Command) {
    COutputText text(utf8Command);
    size_t from = 0;
    for (size_t cut : cuts) {
        EXPECT_TRUE(text.Append(bytes.data() + from, cut - from));
        from = cut;
    }
    EXPECT_TRUE(text.Append(bytes.data() + from, bytes.size() - from));
    wchar_t* result = text.Finish();
    std::wstring copy = result;
    COutputText::Release(result);
    return copy;
}

TEST(OutputText, EverySplitOfChineseTextDecodesAsTheWhole) {
    ASSERT_EQ(GetACP(), 936u);
    // GBK with trail bytes inside the ASCII range (0x40..0x7E), ASCII and line breaks.
    const std::wstring sample =
        L"ab\u4e2d\u6587 \u8f93\u51fa[\u6d4b\u8bd5]\r\n\u529f\u80fd x\u7684\u4eec\u72d7";
    const std::string gbk = ToCodePage(sample, 936);
    const std::string utf8 = ToCodePage(sample, CP_UTF8);
    const std::string bom = "\xEF\xBB\xBF" + utf8;
    for (size_t a = 0; a <= gbk.size(); ++a) {
        for (size_t b = a; b <= gbk.size(); b += 3) {
            ASSERT_EQ(DecodePieces(gbk, {a, b}, false), sample) << a << "," << b;
        }
    }
    for (size_t a = 0; a <= utf8.size(); ++a) {
        ASSERT_EQ(DecodePieces(utf8, {a}, true), sample) << a;
        ASSERT_EQ(DecodePieces(bom, {std::min(a, bom.size())}, false), sample)
            << a;  // the mark makes it UTF-8
    }
    // One byte at a time.
    std::vector<size_t> everyByte;
    for (size_t i = 1; i < gbk.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(DecodePieces(gbk, everyByte, false), sample);
}

TEST(OutputText, RandomTextsDecodeAsTheSystemDoesWholeText) {
    std::mt19937 random(18);
    for (int round = 0; round < 300; ++round) {
        // Any bytes in the Chinese code page (lead bytes, trail bytes in the ASCII range, lone
        // high bytes); UTF-8 made of random characters of every length.
        std::string gbk(random() % 200, '\0');
        for (char& c : gbk)
            c = static_cast<char>(random() % 3 == 0 ? 0x41 + random() % 40 : 0x80 + random() % 128);
        std::wstring characters;
        for (int i = random() % 60; i > 0; --i) {
            const unsigned kinds[] = {0x41 + random() % 26, 0x80 + random() % 0x780,
                                      0x4E00 + random() % 0x5000};
            characters += static_cast<wchar_t>(kinds[random() % 3]);
            if (random() % 10 == 0) characters += L"\xD83D\xDE00";  // a character of four bytes
        }
        const std::string utf8 = ToCodePage(characters, CP_UTF8);
        for (const std::string* bytes :
             {static_cast<const std::string*>(&gbk), static_cast<const std::string*>(&utf8)}) {
            const bool isUtf8 = bytes == &utf8;
            if (!isUtf8 && bytes->compare(0, 3, "\xEF\xBB\xBF") == 0) continue;
            std::vector<size_t> cuts;
            for (size_t at = 1; at < bytes->size(); at += 1 + random() % 7) cuts.push_back(at);
            EXPECT_EQ(DecodePieces(*bytes, cuts, isUtf8), FromCodePage(*bytes, isUtf8 ? CP_UTF8 : 936))
                << "round " << round << (isUtf8 ? " utf8" : " gbk");
        }
    }
}

TEST(OutputText, EmptyAndShortTexts) {
    EXPECT_EQ(DecodePieces("", {}, false), L"");
    EXPECT_EQ(DecodePieces("a", {}, false), L"a");
    EXPECT_EQ(DecodePieces("\xEF\xBB\xBF", {1, 2}, false), L"");
    EXPECT_EQ(DecodePieces("\xEF\xBB", {1}, false), FromCodePage("\xEF\xBB", 936));
}

}  // namespace
