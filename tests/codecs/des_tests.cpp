// Single DES: known answers through both interfaces, and the edge cases of CDES.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "codecs/des.h"
#include "codecs/des_context.h"
#include "hex.h"
#include "des_checks.h"
#include "known_answers.h"

namespace {

TEST(DesKnownAnswers, EveryInterfaceGivesTheStandardCipher) {
    // ExpectDesKnownAnswer checks each vector through CDES, the single-DES context and both
    // triple-DES key forms.
    for (const DesVector& v : kDesVectors) ExpectDesKnownAnswer(v);
}

TEST(DesKnownAnswers, ParityBitsOfTheKeyAreIgnored) {
    // 133457799BBCDFF1 with the lowest bit of every byte flipped.
    const std::vector<unsigned char> key = FromHex("123556789ABDDEF0"), plain = FromHex("0123456789ABCDEF");
    unsigned char out[8];
    CDES des;
    ASSERT_EQ(des.CDesEnter(plain.data(), out, 8, key.data(), 0), 1);
    EXPECT_EQ(ToHex(out, 8), "85E813540F0AB405");
    // The context interface must give the same cipher as CDES for the flipped key.
    des_context ctx;
    des_set_key(&ctx, key.data());
    des_encrypt(&ctx, plain.data(), out);
    EXPECT_EQ(ToHex(out, 8), "85E813540F0AB405");
}

// This kKey belongs to this file's own anonymous namespace and is separate from the one in
// des_context_tests.cpp.
const std::vector<unsigned char> kKey = FromHex("0123456789ABCDEF");

TEST(CDesEnter, PartialBlockIsZeroPaddedIntoAFullBlock) {
    const unsigned char plain[5] = {'h', 'e', 'l', 'l', 'o'};
    // There are 12 bytes with a 0xEE fill, so a write past the 8-byte rounded length would show up
    // in bytes 8 to 11.
    unsigned char out[12];
    std::memset(out, 0xEE, sizeof(out));
    CDES des;
    // CDesEnter returns 1 on success. Its last argument selects 0 to encipher and 1 to decipher,
    // as the decipher field of the cases further down shows.
    ASSERT_EQ(des.CDesEnter(plain, out, 5, kKey.data(), 0), 1);

    const unsigned char padded[8] = {'h', 'e', 'l', 'l', 'o', 0, 0, 0};
    des_context ctx;
    des_set_key(&ctx, kKey.data());
    unsigned char expected[8];
    des_encrypt(&ctx, padded, expected);
    EXPECT_EQ(ToHex(out, 8), ToHex(expected, 8));
    EXPECT_EQ(ToHex(out + 8, 4), "EEEEEEEE");  // nothing written past the rounded-up length

    unsigned char back[8];
    ASSERT_EQ(des.CDesEnter(out, back, 8, kKey.data(), 1), 1);
    EXPECT_EQ(ToHex(back, 8), ToHex(padded, 8));
}

TEST(CDesEnter, FullBlocksThenTailInPlace) {
    // 16 full bytes and a 3-byte tail, enciphered in place: 24 bytes, each block ECB.
    unsigned char buffer[24] = "0123456789abcdefXYZ";
    const std::vector<unsigned char> original(buffer, buffer + 24);
    CDES des;
    // A length of 19 rounds up to 24, so all three blocks of buffer are rewritten.
    ASSERT_EQ(des.CDesEnter(buffer, buffer, 19, kKey.data(), 0), 1);
    des_context ctx;
    des_set_key(&ctx, kKey.data());
    for (int block = 0; block < 3; ++block) {
        unsigned char expected[8];
        des_encrypt(&ctx, original.data() + block * 8, expected);  // the tail block is zero-filled
        EXPECT_EQ(ToHex(buffer + block * 8, 8), ToHex(expected, 8)) << "block " << block;
    }
    // Deciphering must use the rounded length, 24, since deciphering needs a multiple of 8.
    ASSERT_EQ(des.CDesEnter(buffer, buffer, 24, kKey.data(), 1), 1);
    EXPECT_EQ(ToHex(buffer, 24), ToHex(original));
}

TEST(CDesEnter, BadArgumentsReturnZeroAndLeaveTheOutputAlone) {
    const unsigned char in[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    unsigned char out[16];
    CDES des;
    struct Case {
        const char* what;
        const unsigned char* in;
        unsigned char* out;
        int length;
        const unsigned char* key;
        int decipher;
    } cases[] = {
        {"decipher 12 bytes", in, out, 12, kKey.data(), 1}, {"decipher 7 bytes", in, out, 7, kKey.data(), 1},
        {"decipher 0 bytes", in, out, 0, kKey.data(), 1},   {"encipher 0 bytes", in, out, 0, kKey.data(), 0},
        {"encipher -8 bytes", in, out, -8, kKey.data(), 0}, {"null input", nullptr, out, 8, kKey.data(), 0},
        {"null output", in, nullptr, 8, kKey.data(), 0},    {"null key", in, out, 8, nullptr, 1},
    };
    // The null-output case passes nullptr, so out still has to keep its 0xAB fill.
    for (const Case& c : cases) {
        std::memset(out, 0xAB, sizeof(out));
        EXPECT_EQ(des.CDesEnter(c.in, c.out, c.length, c.key, c.decipher), 0) << c.what;
        EXPECT_EQ(ToHex(out, 16), "ABABABABABABABABABABABABABABABAB") << c.what;
    }
}

TEST(CDesMac, IsTheLastBlockOfCbcWithZeroStart) {
    // The CBC encipherment of "0123456789abcdef" under 0123456789ABCDEF with a zero starting
    // value is FECE28F58618B10A 3F37F37EB24E6D98 (cross-checked with an independent library).
    const unsigned char text[] = "0123456789abcdef";
    unsigned char mac[8];
    CDES des;
    ASSERT_EQ(des.CDesMac(text, mac, 16, kKey.data()), 1);
    EXPECT_EQ(ToHex(mac, 8), "3F37F37EB24E6D98");

    // Longer input: the block at the input's length in des_cbc_encrypt's output.
    const unsigned char longer[] = "Now is the time for all good men";
    const unsigned char zero[8] = {};
    des_context ctx;
    des_set_key(&ctx, kKey.data());
    unsigned char cbc[40];
    // 32 bytes encipher to 40 because of the padding block. The MAC is the block at offset 24, the
    // last block of the text and not the padding block.
    ASSERT_EQ(des_cbc_encrypt(&ctx, longer, 32, cbc, zero), 40);
    ASSERT_EQ(des.CDesMac(longer, mac, 32, kKey.data()), 1);
    EXPECT_EQ(ToHex(mac, 8), ToHex(cbc + 24, 8));
}

TEST(CDesMac, NeedsTwoOrMoreWholeBlocks) {
    const unsigned char text[24] = {};
    unsigned char mac[8];
    CDES des;
    // 17 is rejected even though it is at least 16: the length must be a multiple of 8 and at
    // least 16.
    for (int length : {8, 12, 17, 0, -16}) {
        std::memset(mac, 0x5A, sizeof(mac));
        EXPECT_EQ(des.CDesMac(text, mac, length, kKey.data()), 0) << length;
        EXPECT_EQ(ToHex(mac, 8), "5A5A5A5A5A5A5A5A") << length;
    }
    EXPECT_EQ(des.CDesMac(nullptr, mac, 16, kKey.data()), 0);
    EXPECT_EQ(des.CDesMac(text, nullptr, 16, kKey.data()), 0);
    EXPECT_EQ(des.CDesMac(text, mac, 16, nullptr), 0);
    EXPECT_EQ(ToHex(mac, 8), "5A5A5A5A5A5A5A5A");
}

}  // namespace
