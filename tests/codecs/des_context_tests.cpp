// DES in CBC mode with padding, and triple DES, over key contexts.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "codecs/des_context.h"
#include "hex.h"

namespace {

// Both anonymous namespaces in this file are the same namespace, so this key and kIv also serve
// RandomCipherTextsDecipherWithinBounds at the end.
const std::vector<unsigned char> kKey = FromHex("0123456789ABCDEF");
const std::vector<unsigned char> kIv = FromHex("1234567890ABCDEF");

// Each test builds its own context from kKey and returns it by value. The return value of
// des_set_key is not checked here.
des_context MakeContext() {
    des_context ctx;
    des_set_key(&ctx, kKey.data());
    return ctx;
}

TEST(DesCbc, PublishedCbcExampleWithItsPaddingBlock) {
    // The published CBC example: "Now is the time for all " under 0123456789ABCDEF with starting
    // value 1234567890ABCDEF gives the first three blocks; the fourth is the block of eight 8s
    // (cross-checked with an independent library).
    const std::string plain = "Now is the time for all ";
    unsigned char out[32];
    const des_context ctx = MakeContext();
    // 24 bytes is already a whole number of blocks, yet the result is 32. A full padding block is
    // still appended, so the output buffer needs room for 8 more bytes than the input.
    ASSERT_EQ(des_cbc_encrypt(&ctx, Bytes(plain).data(), 24, out, kIv.data()), 32);
    EXPECT_EQ(ToHex(out, 32),
              "E5C7CDDE872BF27C43E934008C389C0F683788499A7C05F6"
              "62C16A27E4FCF277");
    unsigned char back[32];
    // The result is the unpadded length, 24. The buffer must still hold all 32 bytes, because the
    // padding block is deciphered into it and then zeroed.
    ASSERT_EQ(des_cbc_decrypt(&ctx, out, 32, back, kIv.data()), 24);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 24), plain);
    EXPECT_EQ(ToHex(back + 24, 8), "0000000000000000");  // the padding is cleared
}

TEST(DesCbc, EveryLengthPadsToTheNextBlockAndComesBack) {
    const des_context ctx = MakeContext();
    for (int length = 0; length <= 17; ++length) {
        SCOPED_TRACE(length);
        std::vector<unsigned char> plain(length);
        for (int i = 0; i < length; ++i) plain[i] = static_cast<unsigned char>(i * 37 + 1);
        // This is the padded size: the length rounded down to a block, plus one block. For
        // example, 13 gives 13 - 5 + 8 = 16 with a pad of 3, 8 gives 16 with a pad of 8, and 0
        // gives 8.
        const int expected = length - length % 8 + 8;
        // Eight extra 0xCC bytes after the expected length catch any write past the result.
        std::vector<unsigned char> cipher(expected + 8, 0xCC);
        ASSERT_EQ(des_cbc_encrypt(&ctx, plain.data(), length, cipher.data(), kIv.data()), expected);
        EXPECT_EQ(cipher[expected], 0xCC);  // nothing written past the result length

        // The padding is N bytes of value N.
        std::vector<unsigned char> raw(expected);
        // The last block is deciphered on its own. CBC chaining is then undone by hand: the bytes
        // are XORed with the cipher block before it, or with the starting value when there is only
        // one block.
        des_decrypt(&ctx, cipher.data() + expected - 8, raw.data());
        const unsigned char* previous = expected > 8 ? cipher.data() + expected - 16 : kIv.data();
        const int pad = expected - length;
        // Only the trailing pad bytes are checked. For length 13, pad is 3, so bytes 5 to 7 of the
        // block must each come out as 3.
        for (int i = 8 - pad; i < 8; ++i) EXPECT_EQ(raw[i] ^ previous[i], pad);

        // A 0xDD fill shows that the padding area is overwritten with zeros rather than left as it
        // was.
        std::vector<unsigned char> back(expected, 0xDD);
        ASSERT_EQ(des_cbc_decrypt(&ctx, cipher.data(), expected, back.data(), kIv.data()), length);
        EXPECT_EQ(ToHex(back.data(), length), ToHex(plain));
        for (int i = length; i < expected; ++i) EXPECT_EQ(back[i], 0);
    }
}

TEST(DesCbc, SixteenBytesInPlace) {
    // The 15 characters plus the terminating NUL are the 16 input bytes. The array has 24 bytes
    // because the output grows by one padding block.
    unsigned char buffer[24] = "sixteen bytes!!";
    const std::vector<unsigned char> original(buffer, buffer + 16);
    const des_context ctx = MakeContext();
    ASSERT_EQ(des_cbc_encrypt(&ctx, buffer, 16, buffer, kIv.data()), 24);

    unsigned char separate[24];
    // Enciphering into a separate buffer must give the same bytes, so working in place does not
    // disturb the chaining.
    ASSERT_EQ(des_cbc_encrypt(&ctx, original.data(), 16, separate, kIv.data()), 24);
    EXPECT_EQ(ToHex(buffer, 24), ToHex(separate, 24));

    // Deciphering in place also returns 16 and zeroes the padding block behind the text.
    ASSERT_EQ(des_cbc_decrypt(&ctx, buffer, 24, buffer, kIv.data()), 16);
    EXPECT_EQ(ToHex(buffer, 16), ToHex(original));
    EXPECT_EQ(ToHex(buffer + 16, 8), "0000000000000000");
}

// Each block below ends in a byte that cannot be valid padding. Deciphering then keeps all 8 bytes
// and returns 8 instead of stripping anything.
TEST(DesCbc, LastByteThatIsNoPaddingRemovesNothing) {
    const des_context ctx = MakeContext();
    const char* blocks[] = {
        "4142434445464709",  // 9 is beyond a block
        "4142434445464700",  // 0 is no padding
        "4142434445460303",  // says 3, but only two 3s
        "0808080808080807",  // says 7, but the bytes before are 8s
    };
    for (const char* hex : blocks) {
        SCOPED_TRACE(hex);
        // One CBC block made by hand: plain ^ starting value, enciphered.
        std::vector<unsigned char> plain = FromHex(hex), mixed(8), cipher(8), back(8);
        // This XOR with the starting value, followed by des_encrypt, is exactly what CBC does to a
        // first block.
        for (int i = 0; i < 8; ++i) mixed[i] = plain[i] ^ kIv[i];
        des_encrypt(&ctx, mixed.data(), cipher.data());
        ASSERT_EQ(des_cbc_decrypt(&ctx, cipher.data(), 8, back.data(), kIv.data()), 8);
        EXPECT_EQ(ToHex(back), hex);
    }
}

// Deciphering rejects any length that is not a positive multiple of 8. Enciphering rejects a
// negative length and a null input. Every rejection returns 0 and leaves the 0x77 fill untouched.
TEST(DesCbc, BadLengthsWriteNothing) {
    const des_context ctx = MakeContext();
    unsigned char in[16] = {}, out[16];
    for (int length : {12, 7, 0, -8}) {
        std::memset(out, 0x77, sizeof(out));
        EXPECT_EQ(des_cbc_decrypt(&ctx, in, length, out, kIv.data()), 0) << length;
        EXPECT_EQ(ToHex(out, 16), "77777777777777777777777777777777") << length;
    }
    std::memset(out, 0x77, sizeof(out));
    EXPECT_EQ(des_cbc_encrypt(&ctx, in, -1, out, kIv.data()), 0);
    EXPECT_EQ(des_cbc_encrypt(&ctx, nullptr, 8, out, kIv.data()), 0);
    EXPECT_EQ(ToHex(out, 16), "77777777777777777777777777777777");
}

// des3_encrypt works on one 8-byte block at a time, so each block here is enciphered
// independently, with no chaining.
TEST(TripleDes, PublishedThreeKeyExample) {
    // The published three-key example (its plain text really reads "qufck").
    const std::vector<unsigned char> k1 = FromHex("0123456789ABCDEF"), k2 = FromHex("23456789ABCDEF01"),
                                     k3 = FromHex("456789ABCDEF0123");
    const std::string plain = "The qufck brown fox jump";
    const char* expected[] = {"A826FD8CE53B855F", "CCE21C8112256FE6", "68D5C05DD9B6B900"};
    des3_context ctx;
    ASSERT_EQ(des3_set_3keys(&ctx, k1.data(), k2.data(), k3.data()), 0);
    for (int block = 0; block < 3; ++block) {
        unsigned char out[8], back[8];
        des3_encrypt(&ctx, Bytes(plain).data() + block * 8, out);
        EXPECT_EQ(ToHex(out, 8), expected[block]);
        des3_decrypt(&ctx, out, back);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 8), plain.substr(block * 8, 8));
    }
}

// The two-key form must equal the three-key form with k1 repeated as the third key. Both contexts
// are checked against the same expected blocks.
TEST(TripleDes, TwoKeysMeanK1K2K1) {
    // Cross-checked with an independent library's two-key triple DES.
    const std::vector<unsigned char> k1 = FromHex("0123456789ABCDEF"), k2 = FromHex("23456789ABCDEF01");
    const std::string plain = "The qufck brown fox jump";
    const char* expected[] = {"C44862F70CF2FBDC", "9077D0909FA91B88", "4CABD61FC58E0CBB"};
    des3_context two, three;
    ASSERT_EQ(des3_set_2keys(&two, k1.data(), k2.data()), 0);
    // The return value is not checked here; the comparison with the two-key context covers it.
    des3_set_3keys(&three, k1.data(), k2.data(), k1.data());
    for (int block = 0; block < 3; ++block) {
        unsigned char out[8], same[8], back[8];
        des3_encrypt(&two, Bytes(plain).data() + block * 8, out);
        EXPECT_EQ(ToHex(out, 8), expected[block]);
        des3_encrypt(&three, Bytes(plain).data() + block * 8, same);
        EXPECT_EQ(ToHex(same, 8), expected[block]);
        des3_decrypt(&two, out, back);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 8), plain.substr(block * 8, 8));
    }
}

TEST(TripleDes, InPlaceBlocks) {
    const std::vector<unsigned char> k1 = FromHex("0123456789ABCDEF"), k2 = FromHex("23456789ABCDEF01");
    des3_context ctx;
    des3_set_2keys(&ctx, k1.data(), k2.data());
    unsigned char block[8] = {'T', 'h', 'e', ' ', 'q', 'u', 'f', 'c'};
    // The same pointer is passed as input and output, which both des3_encrypt and des3_decrypt
    // must accept.
    des3_encrypt(&ctx, block, block);
    EXPECT_EQ(ToHex(block, 8), "C44862F70CF2FBDC");
    des3_decrypt(&ctx, block, block);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 8), "The qufc");
}

// The const context is shared by four threads, so encrypting and decrypting must only read it.
// Each thread counts its failures in its own slot of wrong, which avoids shared increments.
TEST(DesContext, OneContextServesSeveralThreads) {
    const des_context ctx = MakeContext();
    const std::vector<unsigned char> plain = FromHex("4E6F772069732074");
    std::vector<int> wrong(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop variable changes while the threads run.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                unsigned char out[8], back[8];
                des_encrypt(&ctx, plain.data(), out);
                des_decrypt(&ctx, out, back);
                if (ToHex(out, 8) != "3FA40E8A984D4815" || std::memcmp(back, plain.data(), 8) != 0)
                    ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

}  // namespace

namespace {

TEST(DesCbc, RandomCipherTextsDecipherWithinBounds) {
    // Whatever the bytes, deciphering removes at most 8 padding bytes and nothing is written
    // past the given length.
    const des_context ctx = MakeContext();
    unsigned state = 777;
    // This is a linear congruential generator. The comma operator first updates state and then
    // yields bits 16 to 23 of the new state.
    auto next = [&state] { return state = state * 1103515245u + 12345u, (state >> 16) & 0xff; };
    for (int round = 0; round < 500; ++round) {
        // next() % 6 is 0 to 5, so length runs from 8 to 48 in steps of 8.
        const int length = 8 * (1 + static_cast<int>(next() % 6));
        std::vector<unsigned char> cipher(length), out(length + 8, 0x99);
        for (unsigned char& b : cipher) b = static_cast<unsigned char>(next());
        const int result = des_cbc_decrypt(&ctx, cipher.data(), length, out.data(), kIv.data());
        // Whatever the padding byte says, at most one block is removed, so the result lies between
        // length - 8 and length.
        EXPECT_GE(result, length - 8);
        EXPECT_LE(result, length);
        // The bytes of any padding that was removed must be zeroed, and the sentinel past length
        // must be untouched.
        for (int i = result; i < length; ++i) EXPECT_EQ(out[i], 0);
        for (int i = length; i < length + 8; ++i) EXPECT_EQ(out[i], 0x99);
    }
}

}  // namespace
