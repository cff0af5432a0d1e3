// Static text operations: references, escaping, UTF-8/UTF-16 coding (vectors from RFC 3629 and
// the HTML 4.01 entity set), encoding names and declared encodings.
#include <gtest/gtest.h>

#include <string>

#include "utilvex/markup.h"

namespace {

struct TextCase {
    const wchar_t* in;
    const wchar_t* out;
};

class Unescape : public ::testing::TestWithParam<TextCase> {};
TEST_P(Unescape, Resolves) {
    EXPECT_EQ(CMarkup::UnescapeText(GetParam().in).str(), std::wstring(GetParam().out));
}
// Hex and decimal references and named entities resolve. Unknown names, names longer than 9
// characters, wrong case, zero, values above 0x10FFFF and malformed or unterminated references
// stay as written. For &#x1F600;: 0x1F600 - 0x10000 = 0xF600, the high unit is 0xD800 + (0xF600 >>
// 10) = 0xD83D, and the low unit is 0xDC00 + (0xF600 & 0x3FF) = 0xDE00.
INSTANTIATE_TEST_SUITE_P(
    Table, Unescape,
    ::testing::Values(TextCase{L"&#x41;&#65;&amp;&unknown;", L"AA&&unknown;"},
                      TextCase{L"&Agrave;&agrave;&euro;&thetasym;&apos;&quot;&lt;&gt;&nbsp;&yuml;&diams;",
                               L"\u00C0\u00E0\u20AC\u03D1'\"<>\u00A0\u00FF\u2666"},
                      TextCase{L"&AGRAVE;", L"&AGRAVE;"},            // names match with their case
                      TextCase{L"&abcdefghij;x", L"&abcdefghij;x"},  // name part longer than 9
                      TextCase{L"&#0;&#x0;", L"&#0;&#x0;"},          // zero is left as it stands
                      TextCase{L"&#x1F600;", L"\xD83D\xDE00"},       // above 0xFFFF: a surrogate pair
                      TextCase{L"&#xZZ;&#;&;& &amp", L"&#xZZ;&#;&;& &amp"},
                      TextCase{L"&#1114112;", L"&#1114112;"},  // beyond Unicode
                      TextCase{L"plain", L"plain"}));

// Each row holds the source text, the flag value and the expected result.
class Escape : public ::testing::TestWithParam<std::tuple<const wchar_t*, int, const wchar_t*>> {};
TEST_P(Escape, Escapes) {
    EXPECT_EQ(CMarkup::EscapeText(std::get<0>(GetParam()), std::get<1>(GetParam())).str(),
              std::wstring(std::get<2>(GetParam())));
}
// With 0, only <, > and & are escaped, so even an existing &amp; is escaped again. With 0x100,
// both quote kinds are escaped as well. With 8, well-formed references stay as they are: &amp;,
// &#x41;, &_a;, &:b; and one with a non-ASCII name. An & that starts no reference still becomes
// &amp;, so "& " and "&x" turn into "&amp; " and "&amp;x".
INSTANTIATE_TEST_SUITE_P(Table, Escape,
                         ::testing::Values(std::make_tuple(L"<a & 'b'> \"c\"", 0,
                                                           L"&lt;a &amp; 'b'&gt; \"c\""),
                                           std::make_tuple(L"<a & 'b'> \"c\"", 0x100,
                                                           L"&lt;a &amp; &apos;b&apos;&gt; &quot;c&quot;"),
                                           std::make_tuple(L"&amp; & &#x41; &x &_a; &:b; &\u4E2D;", 8,
                                                           L"&amp; &amp; &#x41; &amp;x &_a; &:b; &\u4E2D;"),
                                           std::make_tuple(L"&amp;", 0, L"&amp;amp;")));

TEST(MarkupText, Utf8VectorsFromRfc3629) {
    const struct {
        std::wstring text;
        std::string utf8;
    } cases[] = {
        {L"A\u2262\u0391.", "\x41\xE2\x89\xA2\xCE\x91\x2E"},
        {L"\uD55C\uAD6D\uC5B4", "\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4"},
        {L"\u65E5\u672C\u8A9E", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        {L"\xD84C\xDFB4", "\xF0\xA3\x8E\xB4"},  // U+233B4
    };
    for (const auto& c : cases) {
        // The first call has no buffer and only counts the UTF-8 bytes needed; the second call
        // writes that many into out.
        const int count = CMarkup::UTF16To8(nullptr, c.text.c_str(), 0);
        ASSERT_EQ(count, static_cast<int>(c.utf8.size()));
        std::string out(count, '\0');
        EXPECT_EQ(CMarkup::UTF16To8(&out[0], c.text.c_str(), count), count);
        EXPECT_EQ(out, c.utf8);
        // The same two-step use in the other direction counts the UTF-16 units first and then
        // fills back.
        const int units = CMarkup::UTF8To16(nullptr, c.utf8.data(), static_cast<int>(c.utf8.size()));
        std::wstring back(units, L'\0');
        CMarkup::UTF8To16(&back[0], c.utf8.data(), static_cast<int>(c.utf8.size()));
        EXPECT_EQ(back, c.text);
    }
    // U+233B4 needs four bytes. Its 21 bits split as 000, 100011, 001110 and 110100, which gives
    // F0, A3, 8E and B4.
    const char* p = "\xF0\xA3\x8E\xB4";
    EXPECT_EQ(CMarkup::DecodeCharUTF8(p), 0x233B4);
    int len = 0;
    char buf[4];
    // 0x20AC splits as 0010, 000010 and 101100, which gives E2, 82 and AC.
    CMarkup::EncodeCharUTF8(0x20AC, buf, len);
    EXPECT_EQ(std::string(buf, len), "\xE2\x82\xAC");
    const wchar_t* w = L"\xD84C\xDFB4";
    // (0xD84C - 0xD800) << 10 = 0x13000, plus 0xDFB4 - 0xDC00 = 0x3B4, plus 0x10000, gives
    // 0x233B4.
    EXPECT_EQ(CMarkup::DecodeCharUTF16(w), 0x233B4);
}

TEST(MarkupText, BadUtf8Sequences) {
    // The bad inputs are: overlong C0 80, an encoded surrogate ED A0 80, a lead byte F5 above the
    // Unicode range, a lone continuation byte, and a sequence cut short by the end bound.
    for (const char* bad : {"\xC0\x80", "\xED\xA0\x80", "\xF5\x80\x80\x80", "\x80", "\xE6\x97"}) {
        const char* p = bad;
        EXPECT_EQ(CMarkup::DecodeCharUTF8(p, bad + strlen(bad)), -1) << bad;
        // The pointer is passed by reference and moves past bad bytes even on failure, so a
        // decoding loop cannot stall on them.
        EXPECT_GT(p, bad) << "decoding always moves on";
    }
    const wchar_t* lone = L"\xDC00x";
    // A low surrogate with no high surrogate before it is rejected.
    EXPECT_EQ(CMarkup::DecodeCharUTF16(lone), -1);
}

TEST(MarkupText, DetectUtf8) {
    int nonAscii = -1;
    bool atEnd = true;
    const std::string good = "<a>\xE4\xB8\xAD\xE6\x96\x87 abc</a>";
    EXPECT_TRUE(CMarkup::DetectUTF8(good.data(), static_cast<int>(good.size()), &nonAscii, &atEnd));
    // nonAscii counts multibyte sequences, not bytes: the two three-byte characters give 2.
    EXPECT_EQ(nonAscii, 2);
    EXPECT_FALSE(atEnd);
    const std::string gbk = "<a>\xD6\xD0\xCE\xC4</a>";  // GBK bytes are not UTF-8
    EXPECT_FALSE(CMarkup::DetectUTF8(gbk.data(), static_cast<int>(gbk.size()), &nonAscii, &atEnd));
    EXPECT_FALSE(atEnd);
    const std::string cut = "ab\xE4\xB8";
    // nonAscii may be null. atEnd is true only when the text stops inside a sequence, as after E4
    // B8 here.
    EXPECT_FALSE(CMarkup::DetectUTF8(cut.data(), static_cast<int>(cut.size()), nullptr, &atEnd));
    EXPECT_TRUE(atEnd) << "the text ends inside a sequence";
    const std::string zeroEnds = std::string("ok\0\xFF", 4);
    // The FF after the zero is never examined, although the length says 4.
    EXPECT_TRUE(CMarkup::DetectUTF8(zeroEnds.data(), 4)) << "a zero byte ends the test";
}

TEST(MarkupText, EncodingCodePages) {
    const struct {
        const wchar_t* name;
        int cp;
    } rows[] = {
        {L"", 0},
        {L"utf-8", 65001},
        {L"UTF8", 65001},
        {L"utf-16", 1200},
        {L"UCS-2", 1200},
        {L"unicode", 1200},
        {L"utf-16be", 1201},
        {L"unicodeFFFE", 1201},
        {L"GB2312", 936},
        {L"gbk", 936},
        {L"cp936", 936},
        {L"gb18030", 54936},
        {L"ISO-8859-1", 28591},
        {L"latin1", 28591},
        {L"us-ascii", 20127},
        {L"windows-1252", 1252},
        {L"UTF-32", 65005},
        {L"UTF-32BE", 65005},
        {L"Shift_JIS", 932},
        {L"big5", 950},
        {L"koi8-r", 20866},
        {L"iso-2022-jp", 50220},
        {L"no-such-charset", -1},
    };
    // Names match without case and through aliases. The empty name gives 0 and an unknown name
    // gives -1.
    for (const auto& row : rows) EXPECT_EQ(CMarkup::GetEncodingCodePage(row.name), row.cp) << row.name;
    EXPECT_EQ(CMarkup::GetEncodingCodePage(std::wstring(100, L'a').c_str()), -1);
}

TEST(MarkupText, DeclaredEncoding) {
    const struct {
        const wchar_t* doc;
        const wchar_t* encoding;
    } rows[] = {
        {L"<?xml version=\"1.0\" encoding=\"GB2312\"?><a/>", L"GB2312"},
        {L"<?xml version='1.0' encoding='utf-8' ?>\r\n<a/>", L"utf-8"},
        {L"<?xml version=\"1.0\"?><a/>", L""},
        {L"<a/>", L""},
        {L"<!DOCTYPE html>\r\n<html><head><title>t</title>"
         L"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\"></head></html>",
         L"gb2312"},
        {L"<html><head><META HTTP-EQUIV='content-type' CONTENT='text/html;charset=UTF-8'/></head></html>",
         L"UTF-8"},
        {L"<html><head></head><meta http-equiv='Content-Type' content='text/html; charset=big5'>", L""},
        {L"<body><html><meta http-equiv='Content-Type' content='text/html; charset=big5'>", L""},
        {L" <!-- c --> <?xml version='1.0' encoding='big5'?><a/>", L""},
    };
    // An XML declaration counts only when it opens the text. An HTML meta charset counts only
    // inside head, with its attribute names matched without case. A meta after head, a meta before
    // html, or a declaration after a comment all give empty.
    for (const auto& row : rows)
        EXPECT_EQ(CMarkup::GetDeclaredEncoding(row.doc).str(), std::wstring(row.encoding)) << row.doc;
}

}  // namespace
