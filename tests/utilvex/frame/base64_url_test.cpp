// Base64 (RFC 4648 vectors, buffer sizes, bad input) and address encoding.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"
#include "utilvex/common_operation.h"
#include "utilvex/text_helpers.h"

namespace {

// Encodes into a buffer of `size` bytes followed by guard bytes that must stay untouched.
std::string EncodeInto(const std::string& data, int size, int* result) {
    // The buffer is `size` bytes followed by 8 guard bytes, all filled with '#' so that any write
    // past `size` shows up.
    std::vector<char> buffer(size + 8, '#');
    *result = CCommonOperation::Base64Encode(reinterpret_cast<const unsigned char*>(data.data()),
                                             static_cast<int>(data.size()), buffer.data(), size);
    // The guard bytes are checked after each call, so an overrun fails the test that caused it.
    for (int i = size; i < size + 8; ++i) EXPECT_EQ('#', buffer[i]) << "guard byte " << i - size;
    return std::string(buffer.data(), size);
}

}  // namespace

// Each vector is encoded into a 16-byte buffer, which is room enough for the full output and its
// terminating zero.
TEST(Base64, EncodeVectors) {
    const char* vectors[][2] = {{"", ""},
                                {"f", "Zg=="},
                                {"fo", "Zm8="},
                                {"foo", "Zm9v"},
                                {"foob", "Zm9vYg=="},
                                {"fooba", "Zm9vYmE="},
                                {"foobar", "Zm9vYmFy"},
                                {"abc", "YWJj"}};
    for (const auto& v : vectors) {
        int result = 0;
        std::string out = EncodeInto(v[0], 16, &result);
        EXPECT_EQ(static_cast<int>(strlen(v[1])), result) << v[0];
        EXPECT_STREQ(v[1], out.c_str()) << v[0];  // terminated: there was room
    }
}

// The result is always the full encoded length, 8 for "foobar", whatever the buffer size. Only
// whole 4-character groups that fit are written, with a zero after them if there is room. With
// size 7, one group and the zero are written and the last two bytes stay '#'. With size 3, no
// group fits but the zero does.
TEST(Base64, EncodeWritesOnlyWholeGroupsThatFit) {
    int result = 0;
    EXPECT_EQ(std::string("Zm9v"), EncodeInto("foobar", 4, &result));  // no room for the zero
    EXPECT_EQ(8, result);
    EXPECT_EQ(std::string("Zm9v\0", 5), EncodeInto("foobar", 5, &result));
    EXPECT_EQ(std::string("Zm9v\0##", 7), EncodeInto("foobar", 7, &result));
    EXPECT_EQ(std::string("Zm9vYmFy"), EncodeInto("foobar", 8, &result));
    EXPECT_EQ(std::string("\0##", 3), EncodeInto("foobar", 3, &result));
    EXPECT_EQ(8, result);
    EXPECT_EQ(std::string(""), EncodeInto("foobar", 0, &result));
    EXPECT_EQ(8, result);
    EXPECT_EQ(
        8, CCommonOperation::Base64Encode(reinterpret_cast<const unsigned char*>("foobar"), 6, nullptr, 100));
    // Null input gives 0 even with a nonzero length.
    EXPECT_EQ(0, CCommonOperation::Base64Encode(nullptr, 6, nullptr, 0));
}

// The result is the size announced from the input, not the number of bytes written. For
// "Zm9v!mFy", eight characters make two groups and announce 6, but decoding stops after "foo".
TEST(Base64, DecodeVectorsAndAnnouncedSize) {
    const struct {
        const char* text;
        std::string bytes;
        int result;
    } cases[] = {
        {"Zm9vYmFy", "foobar", 6},
        {"Zm9vYmE=", "fooba", 5},
        {"Zm9vYg==", "foob", 4},
        {"Zg==", "f", 1},
        {"", "", 0},
        {"Zm9v!mFy", "foo", 6},  // stops at the first character outside the alphabet
        {"Zm9vY", "foo", 3},     // announced from whole groups of the input
        {"====", "", 1},         // padding only: nothing decoded; at most two "=" count
        {"\xD4\xC6", "", 0},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> buffer(32, '#');
        int length = static_cast<int>(strlen(c.text));
        EXPECT_EQ(c.result, CCommonOperation::Base64Decode(c.text, length, buffer.data(), 32)) << c.text;
        EXPECT_EQ(c.bytes, std::string(reinterpret_cast<char*>(buffer.data()), c.bytes.size())) << c.text;
        // The byte just past the decoded ones must still be '#'.
        EXPECT_EQ('#', buffer[c.bytes.size()]) << c.text;
    }
}

TEST(Base64, DecodeStopsWhenTheBufferIsFull) {
    unsigned char buffer[6];
    memset(buffer, '#', sizeof(buffer));
    // With room for 2 bytes, only "fo" is written, yet 6 is still announced.
    EXPECT_EQ(6, CCommonOperation::Base64Decode("Zm9vYmFy", 8, buffer, 2));
    EXPECT_EQ(0, memcmp(buffer, "fo####", 6));
    // Null input gives 0, while a null output buffer still returns the announced size.
    EXPECT_EQ(0, CCommonOperation::Base64Decode(nullptr, 8, buffer, 2));
    EXPECT_EQ(6, CCommonOperation::Base64Decode("Zm9vYmFy", 8, nullptr, 0));
}

TEST(Base64, RandomInputNeverWritesPastTheBuffer) {
    std::mt19937 random(12345);
    for (int round = 0; round < 300; ++round) {
        // Lengths run from 0 to 39. Odd rounds replace the bytes with characters of the alphabet
        // and '='.
        std::string text(random() % 40, '\0');
        for (char& c : text) c = static_cast<char>(random() % 256);
        if (round % 2) {  // half of them mostly inside the alphabet
            for (char& c : text)
                c = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="[random() % 65];
        }
        // Sizes run from 0 to 11, so the buffer is often smaller than the output.
        int size = static_cast<int>(random() % 12);
        std::vector<unsigned char> buffer(size + 4, '#');
        int result =
            CCommonOperation::Base64Decode(text.data(), static_cast<int>(text.size()), buffer.data(), size);
        EXPECT_GE(result, 0);
        for (int i = size; i < size + 4; ++i) ASSERT_EQ('#', buffer[i]) << "round " << round;
        int encoded = 0;
        EncodeInto(text, size, &encoded);
        // The encoded length is four characters for each started group of three bytes; for
        // example, 5 bytes give 8.
        EXPECT_EQ(static_cast<int>((text.size() + 2) / 3 * 4), encoded);
    }
}

// The wide forms go through the ANSI code page. Decode returns the length of the resulting wide
// string, which is 3 characters here from 6 decoded bytes.
TEST(Base64, WideFormsGoThroughTheAnsiCodePage) {
    CString encoded;
    // 云手机 in GBK is d4c6cad6bbfa (iconv); its Base64 is 1MbK1rv6 (base64 tool).
    EXPECT_EQ(8, CCommonOperation::Base64Encode(L"\u4e91\u624b\u673a", encoded));
    EXPECT_EQ(CString(L"1MbK1rv6"), encoded);
    CString decoded = L"stale";
    EXPECT_EQ(3, CCommonOperation::Base64Decode(L"1MbK1rv6", decoded));
    EXPECT_EQ(CString(L"\u4e91\u624b\u673a"), decoded);
    // Decoded bytes end at the first zero byte: "a\0b" is YQBi.
    EXPECT_EQ(1, CCommonOperation::Base64Decode(L"YQBi", decoded));
    EXPECT_EQ(CString(L"a"), decoded);
    EXPECT_EQ(0, CCommonOperation::Base64Encode(L"", encoded));
    EXPECT_TRUE(encoded.IsEmpty());
}

// Each listed reserved character and the space becomes '%' with two uppercase hex digits, as does
// every byte from 0x80 up; all other characters are copied.
TEST(UrlEncoding, EncodeTable) {
    const char* cases[][2] = {
        {" ", "%20"},
        {"a b&c=d", "a%20b%26c%3Dd"},
        {"!#$&'()*+,/:;=?@[] ", "%21%23%24%26%27%28%29%2A%2B%2C%2F%3A%3B%3D%3F%40%5B%5D%20"},
        {"-_.~azAZ09%\"<>", "-_.~azAZ09%\"<>"},  // everything else is copied, "%" included
        {"\xD4\xC6", "%D4%C6"},                  // bytes from 0x80 up
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(c[1]), CCommonOperation::UrlEncode(c[0])) << c[0];
}

// '+' becomes a space, and '%' followed by two hex digits of either case becomes that byte. Any
// other '%' is copied as it is. In "%%41", the first '%' is followed by '%', so it is copied, and
// then "%41" gives 'A'.
TEST(UrlEncoding, DecodeTable) {
    const char* cases[][2] = {
        {"%20", " "},           {"%41%4a%4A", "AJJ"}, {"a+b", "a b"}, {"100%", "100%"}, {"%4", "%4"},
        {"%zz", "%zz"},         {"%%41", "%A"},       {"%", "%"},     {"%4g1", "%4g1"}, {"", ""},
        {"%D4%C6", "\xD4\xC6"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(c[1]), CCommonOperation::UrlDecode(c[0])) << c[0];
    // A decoded zero byte is kept inside the returned string.
    EXPECT_EQ(std::string("a\0b", 3), CCommonOperation::UrlDecode("a%00b"));
}

// After percent-decoding, the bytes are read as UTF-8 and converted to the ANSI code page. Bytes
// that are not valid UTF-8, such as %FF, become "?".
TEST(UrlEncoding, FreeDecodeReadsUtf8AndAnswersInTheAnsiCodePage) {
    // 云手机 in UTF-8 (e4ba91e6898be69cba) becomes its GBK bytes (d4c6cad6bbfa, iconv).
    EXPECT_EQ(Hex("d4c6cad6bbfa"), UrlDecode("%E4%BA%91%E6%89%8B%E6%9C%BA"));
    EXPECT_EQ(std::string("a b=c"), UrlDecode("a+b%3Dc"));
    EXPECT_EQ(std::string("100%"), UrlDecode("100%"));
    EXPECT_EQ(std::string("?"), UrlDecode("%FF"));  // not UTF-8
    EXPECT_EQ(std::string(""), UrlDecode(""));
}
