// Blowfish: the published test set, the hexadecimal text forms and the error results.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "codecs/blowfish.h"
#include "hex.h"
#include "known_answers.h"

namespace {

// Each vector is one 8-byte block, enciphered in place and then deciphered back, so the loop also
// checks that Decrypt undoes Encrypt.
TEST(BlowfishKnownAnswers, PublishedEcbSet) {
    for (const BlowfishVector& v : kBlowfishEcbVectors) {
        SCOPED_TRACE(v.key + std::string(" ") + v.plain);
        const std::vector<unsigned char> key = FromHex(v.key);
        BlowfishCipher cipher(key.data(), key.size());
        ASSERT_EQ(cipher.status(), BlowfishStatus::Ok);
        std::vector<unsigned char> block = FromHex(v.plain);
        ASSERT_EQ(cipher.Encrypt(block.data(), block.size()), BlowfishStatus::Ok);
        EXPECT_EQ(ToHex(block), v.cipher);
        ASSERT_EQ(cipher.Decrypt(block.data(), block.size()), BlowfishStatus::Ok);
        EXPECT_EQ(ToHex(block), v.plain);
    }
}

TEST(BlowfishKnownAnswers, PublishedKeyLengthSet) {
    // The published key-length set: the first 1..24 bytes of one key, one plain block.
    const std::string fullKey = kBlowfishKeyLengthKey;
    const char* const* ciphers = kBlowfishKeyLengthCiphers;
    for (size_t length = 1; length <= 24; ++length) {
        SCOPED_TRACE(length);
        // Taking 2 * length hex digits gives a key of length bytes.
        const std::vector<unsigned char> key = FromHex(fullKey.substr(0, 2 * length));
        BlowfishCipher cipher;
        ASSERT_EQ(cipher.SetKey(key.data(), key.size()), BlowfishStatus::Ok);
        std::vector<unsigned char> block = FromHex("FEDCBA9876543210");
        cipher.Encrypt(block.data(), block.size());
        EXPECT_EQ(ToHex(block), ciphers[length - 1]);
    }
}

// With sixty letters, the first 56 give the same result as all 60, while 55 give a different one.
// So bytes past the 56th are ignored and the 56th still counts.
TEST(BlowfishKnownAnswers, KeysBeyond56BytesAreCut) {
    std::string longKey;
    for (int i = 0; i < 60; ++i) longKey += static_cast<char>('A' + i % 26);
    BlowfishCipher whole(longKey), cut(longKey.substr(0, 56)), shorter(longKey.substr(0, 55));
    const std::string plain = "8 bytes!";
    EXPECT_EQ(whole.EncryptToHex(plain), cut.EncryptToHex(plain));
    EXPECT_NE(whole.EncryptToHex(plain), shorter.EncryptToHex(plain));
}

TEST(BlowfishHex, EightBytesGiveSixteenDigitsNineGiveThirtyTwo) {
    const std::vector<unsigned char> key = FromHex("FEDCBA9876543210");
    const std::vector<unsigned char> plain = FromHex("0123456789ABCDEF");
    BlowfishCipher cipher(key.data(), key.size());

    EXPECT_EQ(cipher.EncryptToHex(plain.data(), 8), "0ACEAB0FC6A0A28D");

    std::vector<unsigned char> nine = plain;
    nine.push_back(0x41);
    // Nine bytes fill two blocks and give 32 digits. The first block matches the 8-byte result,
    // and the second equals the ninth byte, zero-filled and enciphered alone, so each block is
    // enciphered on its own.
    const std::string hex = cipher.EncryptToHex(nine.data(), nine.size());
    ASSERT_EQ(hex.size(), 32u);
    EXPECT_EQ(hex.substr(0, 16), "0ACEAB0FC6A0A28D");
    std::vector<unsigned char> tail = FromHex("4100000000000000");  // the ninth byte, zero-filled
    cipher.Encrypt(tail.data(), tail.size());
    EXPECT_EQ(hex.substr(16), ToHex(tail));
    // The output holds upper-case digits only.
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
}

TEST(BlowfishHex, RoundTripsUpToTheFirstZeroByte) {
    BlowfishCipher cipher(std::string("velmondra"));
    const std::string texts[] = {
        "a",
        "12345678",
        "[{\"ScriptName\":\"x\",\"Type\":1}]",
        "脚本名称：云手机 1 号",  // GBK bytes
        std::string(1000, 'z'),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // With and without the terminating zero: both come back as the text.
        const std::string withZero = cipher.EncryptToHex(text.c_str(), text.size() + 1);
        const std::string withoutZero = cipher.EncryptToHex(text);
        // The text plus its zero byte is padded to whole 8-byte blocks. "a" gives 2 bytes, one
        // block and 16 digits; "12345678" gives 9 bytes, two blocks and 32 digits.
        EXPECT_EQ(withZero.size(), (text.size() + 1 + 7) / 8 * 16);
        // Decryption stops at the first zero byte, so the zero-filled padding and the added
        // terminator both vanish.
        EXPECT_EQ(cipher.DecryptFromHex(withZero), text);
        EXPECT_EQ(cipher.DecryptFromHex(withoutZero), text);
        // Lower-case digits read the same.
        std::string lower = withZero;
        for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(cipher.DecryptFromHex(lower), text);
    }
    // A zero byte in the middle ends the text.
    const char withInnerZero[] = {'a', 'b', 0, 'c', 'd'};
    EXPECT_EQ(cipher.DecryptFromHex(cipher.EncryptToHex(withInnerZero, 5)), "ab");
    // A different key does not give the text back.
    BlowfishCipher other(std::string("velmondrb"));
    EXPECT_NE(other.DecryptFromHex(cipher.EncryptToHex(std::string("12345678"))), "12345678");
}

TEST(BlowfishHex, EmptyInEmptyOut) {
    BlowfishCipher cipher(std::string("key"));
    bool wellFormed = false;
    EXPECT_EQ(cipher.EncryptToHex("", 0), "");
    EXPECT_EQ(cipher.DecryptFromHex("", &wellFormed), "");
    // An empty text counts as well-formed.
    EXPECT_TRUE(wellFormed);
}

TEST(BlowfishHex, MalformedTextGivesEmptyAndSaysSo) {
    BlowfishCipher cipher(std::string("key"));
    const std::string good = cipher.EncryptToHex(std::string("payload!"));
    // Only whole pairs of hexadecimal digits are accepted. A line end or a blank is rejected, not
    // trimmed, and so are the two non-digit bytes of the last case.
    const std::string cases[] = {
        "ABC",                 // odd number of digits
        "0G",                  // not a digit
        good + "\r\n",         // a line end after the digits
        " " + good.substr(1),  // a blank in front
        good.substr(0, 15),    // cut inside a pair
        std::string("\xD6\xD0", 2),
    };
    for (const std::string& text : cases) {
        // The flag starts true, so only the call can make it false.
        bool wellFormed = true;
        EXPECT_EQ(cipher.DecryptFromHex(text, &wellFormed), "") << text;
        EXPECT_FALSE(wellFormed) << text;
    }
    bool wellFormed = false;
    EXPECT_EQ(cipher.DecryptFromHex(good, &wellFormed), "payload!");
    EXPECT_TRUE(wellFormed);
}

TEST(BlowfishErrors, EmptyKey) {
    BlowfishCipher cipher;
    EXPECT_EQ(cipher.SetKey("", 0), BlowfishStatus::IncorrectKeyLength);
    EXPECT_STREQ(BlowfishStatusText(cipher.status()), "Incorrect key length");
    // A null key is rejected even with a nonzero length.
    EXPECT_EQ(cipher.SetKey(nullptr, 8), BlowfishStatus::IncorrectKeyLength);

    // Without a key nothing is enciphered.
    unsigned char block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Encrypt reports the key error and leaves the block as it was.
    EXPECT_EQ(cipher.Encrypt(block, 8), BlowfishStatus::IncorrectKeyLength);
    EXPECT_EQ(ToHex(block, 8), "0102030405060708");
    EXPECT_EQ(cipher.EncryptToHex("text", 4), "");
    bool wellFormed = true;
    // Well-formed digits still give an empty result and wellFormed false when no key is set.
    EXPECT_EQ(cipher.DecryptFromHex("0102030405060708", &wellFormed), "");
    EXPECT_FALSE(wellFormed);

    // A key that worked, then an empty one: the cipher no longer has a key.
    BlowfishCipher rekeyed(std::string("good key"));
    EXPECT_EQ(rekeyed.status(), BlowfishStatus::Ok);
    // A failed SetKey also removes the key that worked before.
    EXPECT_EQ(rekeyed.SetKey("", 0), BlowfishStatus::IncorrectKeyLength);
    EXPECT_EQ(rekeyed.EncryptToHex("text", 4), "");
    // Constructing from an empty string also leaves the cipher without a key.
    EXPECT_EQ(BlowfishCipher(std::string()).status(), BlowfishStatus::IncorrectKeyLength);
}

TEST(BlowfishErrors, BufferLengthNotAPositiveMultipleOfEight) {
    BlowfishCipher cipher(std::string("key"));
    unsigned char buffer[16];
    // Lengths that are zero or not a multiple of 8 are rejected in both directions, and every byte
    // of the buffer stays as it was.
    for (size_t length : {0u, 1u, 7u, 9u, 15u}) {
        std::memset(buffer, 0x3C, sizeof(buffer));
        EXPECT_EQ(cipher.Encrypt(buffer, length), BlowfishStatus::IncorrectBufferLength) << length;
        EXPECT_EQ(cipher.Decrypt(buffer, length), BlowfishStatus::IncorrectBufferLength) << length;
        EXPECT_EQ(ToHex(buffer, 16), "3C3C3C3C3C3C3C3C3C3C3C3C3C3C3C3C") << length;
    }
    // A null buffer gets the buffer-length status even at length 8.
    EXPECT_EQ(cipher.Encrypt(nullptr, 8), BlowfishStatus::IncorrectBufferLength);
    EXPECT_STREQ(BlowfishStatusText(BlowfishStatus::IncorrectBufferLength), "Incorrect buffer length");
    EXPECT_STREQ(BlowfishStatusText(BlowfishStatus::Ok), "");
}

}  // namespace

namespace {

TEST(BlowfishHex, RandomTextsNeverBreakIt) {
    // Texts of random length from digits, letters and junk: well-formed exactly when they are
    // whole pairs of hexadecimal digits, and the result never exceeds the padded byte count.
    BlowfishCipher cipher(std::string("velmondra"));
    // The first 22 characters are the hexadecimal digits of both cases, so hexOnly texts draw from
    // those alone.
    const std::string alphabet = "0123456789ABCDEFabcdef xyzG\r\n\x00\xFF";
    unsigned state = 12345;
    // A linear congruential step: the comma operator stores the new state and returns its bits 16
    // to 30, a value below 32768.
    auto next = [&state] { return state = state * 1103515245u + 12345u, (state >> 16) & 0x7fff; };
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 40.
        std::string text(next() % 41, ' ');
        const bool hexOnly = next() % 2 == 0;
        for (char& c : text) c = alphabet[next() % (hexOnly ? 22 : alphabet.size())];
        const bool expectWellFormed =
            text.size() % 2 == 0 && text.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
        // The flag starts opposite to the expectation, so only the call can make the two agree.
        bool wellFormed = !expectWellFormed;
        const std::string plain = cipher.DecryptFromHex(text, &wellFormed);
        EXPECT_EQ(wellFormed, expectWellFormed) << text;
        // The bound is the decoded bytes padded to whole blocks: 40 digits give 20 bytes, so at
        // most 24.
        EXPECT_LE(plain.size(), (text.size() / 2 + 7) / 8 * 8);
        // Decoding stops at the first zero byte, so none can remain in the result.
        EXPECT_EQ(plain.find('\0'), std::string::npos);
    }
}

}  // namespace
