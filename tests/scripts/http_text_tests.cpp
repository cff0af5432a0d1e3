// URL encoding and the code page conversions. The GBK and UTF-8 byte vectors were produced
// outside this program (iconv -f UTF-8 -t GBK on the same Chinese texts).
#include "scripts/http.h"
#include "http_test_support.h"

namespace {

// 中文脚本 — "Chinese script"
const std::string kScriptGbk = "\xD6\xD0\xCE\xC4\xBD\xC5\xB1\xBE";
const std::string kScriptUtf8 = "\xE4\xB8\xAD\xE6\x96\x87\xE8\x84\x9A\xE6\x9C\xAC";
// 手机号 13800 — "phone number 13800"
const std::string kPhoneGbk = "\xCA\xD6\xBB\xFA\xBA\xC5\x20\x31\x33\x38\x30\x30";
const std::string kPhoneUtf8 = "\xE6\x89\x8B\xE6\x9C\xBA\xE5\x8F\xB7\x20\x31\x33\x38\x30\x30";

TEST(UrlEncode, KnownAnswers) {
    struct Case {
        std::string text;
        std::string encoded;
    };
    const Case cases[] = {
        {"", ""},
        // The unreserved characters stay as they are.
        {"AZaz09-_.~", "AZaz09-_.~"},
        // A space is a plus sign (form encoding), a plus sign is encoded.
        {"a b", "a+b"},
        {"a+b", "a%2Bb"},
        {"100%", "100%25"},
        {"/?&=#:;,@", "%2F%3F%26%3D%23%3A%3B%2C%40"},
        {"{\"ids\":\"1,2\"}", "%7B%22ids%22%3A%221%2C2%22%7D"},
        // Every byte at or above 0x80 is encoded with upper-case hex digits.
        {kScriptGbk, "%D6%D0%CE%C4%BD%C5%B1%BE"},
        {"\x7F\x80\xFF", "%7F%80%FF"},
        {std::string("a\0b", 3), "a%00b"},
        {"\t\r\n", "%09%0D%0A"},
    };
    for (const Case& c : cases) EXPECT_EQ(CHttp::UrlEncode(c.text), c.encoded) << c.text;
}

TEST(CodePage, SourceLiteralsAreGbk) {
    // The conversions below assume the program's narrow texts are code page 936.
    EXPECT_EQ(GetACP(), 936u);
    EXPECT_EQ(std::string("中文脚本"), kScriptGbk);
}

TEST(ToUtf8, ConvertsSystemCodePageText) {
    EXPECT_EQ(CHttp::ToUtf8(kScriptGbk), kScriptUtf8);
    EXPECT_EQ(CHttp::ToUtf8(kPhoneGbk), kPhoneUtf8);
    EXPECT_EQ(CHttp::ToUtf8("plain ascii {\"a\":1}"), "plain ascii {\"a\":1}");
    EXPECT_EQ(CHttp::ToUtf8(""), "");
    EXPECT_EQ(CHttp::ToUtf8(std::string("a\0", 2) + kScriptGbk), std::string("a\0", 2) + kScriptUtf8);
}

TEST(FromUtf8, ConvertsToSystemCodePageText) {
    EXPECT_EQ(CHttp::FromUtf8(kScriptUtf8), kScriptGbk);
    EXPECT_EQ(CHttp::FromUtf8(kPhoneUtf8), kPhoneGbk);
    EXPECT_EQ(CHttp::FromUtf8(""), "");
    EXPECT_EQ(CHttp::FromUtf8(CHttp::ToUtf8(kScriptGbk + " v1.2")), kScriptGbk + " v1.2");
}

TEST(FromUtf8, BrokenInputGivesReplacementsNotGarbage) {
    // Bytes that are no UTF-8, a cut sequence, a character GBK lacks: each gives some text
    // without crashing, and the good parts around it survive.
    const std::string broken[] = {
        "ok\xFF"
        "end",
        "ok\xE4\xB8"
        "end",  // 中 cut after two of its three bytes
        "ok\xF0\x9F\x98\x80"
        "end",  // an emoji: no GBK form
        "ok\xC0\xAF"
        "end",  // overlong form of '/'
    };
    for (const std::string& text : broken) {
        const std::string converted = CHttp::FromUtf8(text);
        EXPECT_EQ(converted.rfind("ok", 0), 0u) << converted;
        EXPECT_EQ(converted.substr(converted.size() - 3), "end") << converted;
        EXPECT_EQ(converted.find('\xFF'), std::string::npos);
        EXPECT_EQ(converted.find("\xC0\xAF"), std::string::npos);
    }
}

TEST(ToUtf8, BrokenInputKeepsTheGoodParts) {
    // A lone lead byte at the end and a lead byte followed by an invalid trail byte.
    for (const std::string& text : {std::string("ok\xD6"), std::string("ok\xD6\x20"
                                                                       "end")}) {
        const std::string converted = CHttp::ToUtf8(text);
        EXPECT_EQ(converted.rfind("ok", 0), 0u) << converted;
        EXPECT_EQ(converted.find('\xD6'), std::string::npos) << converted;
    }
}

}  // namespace
