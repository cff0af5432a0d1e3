// DES and triple DES over key contexts, table-driven.
//
// Layout used throughout: a block is two big-endian 32-bit halves. The initial permutation is
// done with a few masked bit-group swaps, and both halves are then kept rotated left by one bit.
// In that rotated form the 6-bit S-box inputs of the odd S-boxes (1, 3, 5, 7) sit in the low six
// bits of each byte of the half rotated right by 4, those of the even S-boxes (2, 4, 6, 8) in
// the low six bits of each byte of the half itself. Each round key is stored as two words
// holding its 6-bit pieces at exactly those places, and each S-box has a 64-entry table that
// already holds its output sent through the round permutation (and rotated the same way), so a
// round is two key words, eight lookups and exclusive ors.
#include "codecs/des_context.h"

#include <cstring>

#include "byte_order.h"
#include "des_tables.h"

using namespace codecs_des;

using codecs_bytes::LoadBigEndian;
using codecs_bytes::StoreBigEndian;

namespace {

constexpr uint32_t RotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}
constexpr uint32_t RotateRight(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

struct SubstitutionTables {
    uint32_t box[8][64];
};

// Each S-box's output for every input, already through the round permutation, rotated left by 1.
constexpr SubstitutionTables BuildSubstitutionTables() {
    SubstitutionTables tables{};
    for (int box = 0; box < 8; ++box) {
        for (unsigned input = 0; input < 64; ++input) {
            const uint32_t substituted = static_cast<uint32_t>(SBoxLookup(box, input)) << (28 - 4 * box);
            uint32_t permuted = 0;
            for (int bit = 0; bit < 32; ++bit) {
                if ((substituted >> (32 - kRoundPermutation[bit])) & 1u) permuted |= 1u << (31 - bit);
            }
            tables.box[box][input] = RotateLeft(permuted, 1);
        }
    }
    return tables;
}

constexpr SubstitutionTables kSp = BuildSubstitutionTables();

// Initial permutation, leaving both halves rotated left by one bit.
inline void InitialPermutation(uint32_t& left, uint32_t& right) {
    uint32_t work = ((left >> 4) ^ right) & 0x0f0f0f0fu;
    right ^= work;
    left ^= work << 4;
    work = ((left >> 16) ^ right) & 0x0000ffffu;
    right ^= work;
    left ^= work << 16;
    work = ((right >> 2) ^ left) & 0x33333333u;
    left ^= work;
    right ^= work << 2;
    work = ((right >> 8) ^ left) & 0x00ff00ffu;
    left ^= work;
    right ^= work << 8;
    right = RotateLeft(right, 1);
    work = (left ^ right) & 0xaaaaaaaau;
    left ^= work;
    right ^= work;
    left = RotateLeft(left, 1);
}

// The exact inverse of InitialPermutation, step by step in reverse order.
inline void FinalPermutation(uint32_t& left, uint32_t& right) {
    left = RotateRight(left, 1);
    uint32_t work = (left ^ right) & 0xaaaaaaaau;
    left ^= work;
    right ^= work;
    right = RotateRight(right, 1);
    work = ((right >> 8) ^ left) & 0x00ff00ffu;
    left ^= work;
    right ^= work << 8;
    work = ((right >> 2) ^ left) & 0x33333333u;
    left ^= work;
    right ^= work << 2;
    work = ((left >> 16) ^ right) & 0x0000ffffu;
    right ^= work;
    left ^= work << 16;
    work = ((left >> 4) ^ right) & 0x0f0f0f0fu;
    right ^= work;
    left ^= work << 4;
}

// The round function of one half with the round's two key words.
inline uint32_t RoundFunction(uint32_t half, const uint32_t* roundKey) {
    uint32_t w = RotateRight(half, 4) ^ roundKey[0];
    uint32_t f = kSp.box[6][w & 0x3f] ^ kSp.box[4][(w >> 8) & 0x3f] ^ kSp.box[2][(w >> 16) & 0x3f] ^
                 kSp.box[0][(w >> 24) & 0x3f];
    w = half ^ roundKey[1];
    f ^= kSp.box[7][w & 0x3f] ^ kSp.box[5][(w >> 8) & 0x3f] ^ kSp.box[3][(w >> 16) & 0x3f] ^
         kSp.box[1][(w >> 24) & 0x3f];
    return f;
}

// 16 rounds over permuted halves. Afterwards (left, right) are the last round's halves; the
// standard's pre-output, which goes into the final permutation, is (right, left).
inline void SixteenRounds(uint32_t& left, uint32_t& right, const uint32_t* keys) {
    for (int i = 0; i < 32; i += 4) {
        left ^= RoundFunction(right, keys + i);
        right ^= RoundFunction(left, keys + i + 2);
    }
}

inline void CryptBlock(const uint32_t* keys, const unsigned char* in, unsigned char* out) {
    uint32_t left = LoadBigEndian(in);
    uint32_t right = LoadBigEndian(in + 4);
    InitialPermutation(left, right);
    SixteenRounds(left, right, keys);
    FinalPermutation(right, left);
    StoreBigEndian(right, out);
    StoreBigEndian(left, out + 4);
}

// Three passes of 16 rounds; the final and initial permutations between them cancel out, the
// swap of the halves does not.
inline void CryptBlock3(const uint32_t* keys, const unsigned char* in, unsigned char* out) {
    uint32_t left = LoadBigEndian(in);
    uint32_t right = LoadBigEndian(in + 4);
    InitialPermutation(left, right);
    SixteenRounds(left, right, keys);
    SixteenRounds(right, left, keys + 32);
    SixteenRounds(left, right, keys + 64);
    FinalPermutation(right, left);
    StoreBigEndian(right, out);
    StoreBigEndian(left, out + 4);
}

// Encryption round keys (two words per round, as the round function reads them) and the same
// words in reverse round order for deciphering.
void ScheduleKey(const unsigned char key[8], uint32_t encrypt[32], uint32_t decrypt[32]) {
    uint64_t keyBits = (uint64_t(LoadBigEndian(key)) << 32) | LoadBigEndian(key + 4);
    uint32_t c = 0, d = 0;  // the two 28-bit halves after permuted choice 1
    for (int i = 0; i < 56; ++i) {
        uint32_t bit = static_cast<uint32_t>(keyBits >> (64 - kPermutedChoice1[i])) & 1u;
        if (i < 28)
            c = (c << 1) | bit;
        else
            d = (d << 1) | bit;
    }
    for (int round = 0; round < 16; ++round) {
        const int shift = kKeyRotations[round];
        c = ((c << shift) | (c >> (28 - shift))) & 0x0fffffffu;
        d = ((d << shift) | (d >> (28 - shift))) & 0x0fffffffu;
        const uint64_t cd = (uint64_t(c) << 28) | d;
        uint64_t roundKey = 0;  // 48 bits, first bit most significant
        for (int i = 0; i < 48; ++i) roundKey = (roundKey << 1) | ((cd >> (56 - kPermutedChoice2[i])) & 1u);
        uint32_t piece[8];  // the 6 key bits that meet S-box i's input
        for (int i = 0; i < 8; ++i) piece[i] = static_cast<uint32_t>(roundKey >> (42 - 6 * i)) & 0x3fu;
        encrypt[2 * round] = (piece[0] << 24) | (piece[2] << 16) | (piece[4] << 8) | piece[6];
        encrypt[2 * round + 1] = (piece[1] << 24) | (piece[3] << 16) | (piece[5] << 8) | piece[7];
    }
    for (int round = 0; round < 16; ++round) {
        decrypt[2 * round] = encrypt[2 * (15 - round)];
        decrypt[2 * round + 1] = encrypt[2 * (15 - round) + 1];
    }
}

constexpr int kBlock = 8;

}  // namespace

int des_set_key(des_context* ctx, const unsigned char key[8]) {
    ScheduleKey(key, ctx->esk, ctx->dsk);
    return 0;
}

void des_encrypt(const des_context* ctx, const unsigned char input[8], unsigned char output[8]) {
    CryptBlock(ctx->esk, input, output);
}

void des_decrypt(const des_context* ctx, const unsigned char input[8], unsigned char output[8]) {
    CryptBlock(ctx->dsk, input, output);
}

int des_cbc_encrypt(const des_context* ctx, const unsigned char* input, int length, unsigned char* output,
                    const unsigned char iv[8]) {
    if (!ctx || !output || !iv || length < 0 || (!input && length > 0)) return 0;
    unsigned char chain[kBlock];
    std::memcpy(chain, iv, kBlock);
    const int fullBytes = length - length % kBlock;
    unsigned char block[kBlock];
    for (int offset = 0; offset < fullBytes; offset += kBlock) {
        for (int i = 0; i < kBlock; ++i) block[i] = input[offset + i] ^ chain[i];
        CryptBlock(ctx->esk, block, chain);
        std::memcpy(output + offset, chain, kBlock);
    }
    // The last block holds the rest of the input followed by N bytes of value N.
    const int rest = length - fullBytes;
    const unsigned char pad = static_cast<unsigned char>(kBlock - rest);
    if (rest > 0) std::memcpy(block, input + fullBytes, rest);
    std::memset(block + rest, pad, pad);
    for (int i = 0; i < kBlock; ++i) block[i] ^= chain[i];
    CryptBlock(ctx->esk, block, output + fullBytes);
    return fullBytes + kBlock;
}

int des_cbc_decrypt(const des_context* ctx, const unsigned char* input, int length, unsigned char* output,
                    const unsigned char iv[8]) {
    if (!ctx || !input || !output || !iv || length <= 0 || length % kBlock != 0) return 0;
    // Last block first: block i needs cipher block i - 1, which is still unchanged even when
    // deciphering in place.
    for (int offset = length - kBlock; offset >= 0; offset -= kBlock) {
        unsigned char plain[kBlock];
        CryptBlock(ctx->dsk, input + offset, plain);
        const unsigned char* previous = offset > 0 ? input + offset - kBlock : iv;
        for (int i = 0; i < kBlock; ++i) output[offset + i] = plain[i] ^ previous[i];
    }
    const unsigned char pad = output[length - 1];
    if (pad < 1 || pad > kBlock) return length;
    for (int i = length - pad; i < length; ++i) {
        if (output[i] != pad) return length;
    }
    std::memset(output + length - pad, 0, pad);
    return length - pad;
}

int des3_set_2keys(des3_context* ctx, const unsigned char k1[8], const unsigned char k2[8]) {
    return des3_set_3keys(ctx, k1, k2, k1);
}

int des3_set_3keys(des3_context* ctx, const unsigned char k1[8], const unsigned char k2[8],
                   const unsigned char k3[8]) {
    // Enciphering runs E(K1), D(K2), E(K3); deciphering D(K3), E(K2), D(K1).
    ScheduleKey(k1, ctx->esk, ctx->dsk + 64);
    ScheduleKey(k2, ctx->dsk + 32, ctx->esk + 32);
    ScheduleKey(k3, ctx->esk + 64, ctx->dsk);
    return 0;
}

void des3_encrypt(const des3_context* ctx, const unsigned char input[8], unsigned char output[8]) {
    CryptBlock3(ctx->esk, input, output);
}

void des3_decrypt(const des3_context* ctx, const unsigned char input[8], unsigned char output[8]) {
    CryptBlock3(ctx->dsk, input, output);
}
