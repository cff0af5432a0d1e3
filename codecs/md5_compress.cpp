// MD5's compression function: four rounds of 16 steps over a 64-byte block read as 16
// little-endian words.
#include "md5_compress.h"

#include <cstring>

namespace codecs_md5 {
namespace {

inline uint32_t RotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

inline uint32_t LoadLittleEndian(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// The four auxiliary functions, in forms with fewer operations than the textbook ones but the
// same values: F selects y or z by x, H is the parity, I is y ^ (x | ~z).
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) {
    return z ^ (x & (y ^ z));
}
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) {
    return x ^ y ^ z;
}
inline uint32_t I(uint32_t x, uint32_t y, uint32_t z) {
    return y ^ (x | ~z);
}

// One step: a = b + ((a + Fn(b, c, d) + word + constant) <<< shift). Each step waits for the
// previous one's b, so the word and constant are added to a first, off that chain.
template <uint32_t (*Fn)(uint32_t, uint32_t, uint32_t)>
inline void Step(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t word, uint32_t constant,
                 int shift) {
    a += word + constant;
    a = b + RotateLeft(a + Fn(b, c, d), shift);
}

// The G step: G(x, y, z) = (x & z) | (y & ~z), and since the two terms never share a bit the
// or is a sum; the term without x (the previous step's result) is added early, off the chain.
inline void StepG(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t word, uint32_t constant,
                  int shift) {
    a += word + constant + (c & ~d);
    a = b + RotateLeft(a + (b & d), shift);
}

}  // namespace

void CompressBlocks(uint32_t state[4], const unsigned char* data, size_t blockCount) {
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (; blockCount > 0; --blockCount, data += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian(data + 4 * i);
        const uint32_t aa = a, bb = b, cc = c, dd = d;

        Step<F>(a, b, c, d, x[0], 0xd76aa478u, 7);
        Step<F>(d, a, b, c, x[1], 0xe8c7b756u, 12);
        Step<F>(c, d, a, b, x[2], 0x242070dbu, 17);
        Step<F>(b, c, d, a, x[3], 0xc1bdceeeu, 22);
        Step<F>(a, b, c, d, x[4], 0xf57c0fafu, 7);
        Step<F>(d, a, b, c, x[5], 0x4787c62au, 12);
        Step<F>(c, d, a, b, x[6], 0xa8304613u, 17);
        Step<F>(b, c, d, a, x[7], 0xfd469501u, 22);
        Step<F>(a, b, c, d, x[8], 0x698098d8u, 7);
        Step<F>(d, a, b, c, x[9], 0x8b44f7afu, 12);
        Step<F>(c, d, a, b, x[10], 0xffff5bb1u, 17);
        Step<F>(b, c, d, a, x[11], 0x895cd7beu, 22);
        Step<F>(a, b, c, d, x[12], 0x6b901122u, 7);
        Step<F>(d, a, b, c, x[13], 0xfd987193u, 12);
        Step<F>(c, d, a, b, x[14], 0xa679438eu, 17);
        Step<F>(b, c, d, a, x[15], 0x49b40821u, 22);

        StepG(a, b, c, d, x[1], 0xf61e2562u, 5);
        StepG(d, a, b, c, x[6], 0xc040b340u, 9);
        StepG(c, d, a, b, x[11], 0x265e5a51u, 14);
        StepG(b, c, d, a, x[0], 0xe9b6c7aau, 20);
        StepG(a, b, c, d, x[5], 0xd62f105du, 5);
        StepG(d, a, b, c, x[10], 0x02441453u, 9);
        StepG(c, d, a, b, x[15], 0xd8a1e681u, 14);
        StepG(b, c, d, a, x[4], 0xe7d3fbc8u, 20);
        StepG(a, b, c, d, x[9], 0x21e1cde6u, 5);
        StepG(d, a, b, c, x[14], 0xc33707d6u, 9);
        StepG(c, d, a, b, x[3], 0xf4d50d87u, 14);
        StepG(b, c, d, a, x[8], 0x455a14edu, 20);
        StepG(a, b, c, d, x[13], 0xa9e3e905u, 5);
        StepG(d, a, b, c, x[2], 0xfcefa3f8u, 9);
        StepG(c, d, a, b, x[7], 0x676f02d9u, 14);
        StepG(b, c, d, a, x[12], 0x8d2a4c8au, 20);

        Step<H>(a, b, c, d, x[5], 0xfffa3942u, 4);
        Step<H>(d, a, b, c, x[8], 0x8771f681u, 11);
        Step<H>(c, d, a, b, x[11], 0x6d9d6122u, 16);
        Step<H>(b, c, d, a, x[14], 0xfde5380cu, 23);
        Step<H>(a, b, c, d, x[1], 0xa4beea44u, 4);
        Step<H>(d, a, b, c, x[4], 0x4bdecfa9u, 11);
        Step<H>(c, d, a, b, x[7], 0xf6bb4b60u, 16);
        Step<H>(b, c, d, a, x[10], 0xbebfbc70u, 23);
        Step<H>(a, b, c, d, x[13], 0x289b7ec6u, 4);
        Step<H>(d, a, b, c, x[0], 0xeaa127fau, 11);
        Step<H>(c, d, a, b, x[3], 0xd4ef3085u, 16);
        Step<H>(b, c, d, a, x[6], 0x04881d05u, 23);
        Step<H>(a, b, c, d, x[9], 0xd9d4d039u, 4);
        Step<H>(d, a, b, c, x[12], 0xe6db99e5u, 11);
        Step<H>(c, d, a, b, x[15], 0x1fa27cf8u, 16);
        Step<H>(b, c, d, a, x[2], 0xc4ac5665u, 23);

        Step<I>(a, b, c, d, x[0], 0xf4292244u, 6);
        Step<I>(d, a, b, c, x[7], 0x432aff97u, 10);
        Step<I>(c, d, a, b, x[14], 0xab9423a7u, 15);
        Step<I>(b, c, d, a, x[5], 0xfc93a039u, 21);
        Step<I>(a, b, c, d, x[12], 0x655b59c3u, 6);
        Step<I>(d, a, b, c, x[3], 0x8f0ccc92u, 10);
        Step<I>(c, d, a, b, x[10], 0xffeff47du, 15);
        Step<I>(b, c, d, a, x[1], 0x85845dd1u, 21);
        Step<I>(a, b, c, d, x[8], 0x6fa87e4fu, 6);
        Step<I>(d, a, b, c, x[15], 0xfe2ce6e0u, 10);
        Step<I>(c, d, a, b, x[6], 0xa3014314u, 15);
        Step<I>(b, c, d, a, x[13], 0x4e0811a1u, 21);
        Step<I>(a, b, c, d, x[4], 0xf7537e82u, 6);
        Step<I>(d, a, b, c, x[11], 0xbd3af235u, 10);
        Step<I>(c, d, a, b, x[2], 0x2ad7d2bbu, 15);
        Step<I>(b, c, d, a, x[9], 0xeb86d391u, 21);

        a += aa;
        b += bb;
        c += cc;
        d += dd;
    }
    state[0] = a;
    state[1] = b;
    state[2] = c;
    state[3] = d;
}

void FinishDigest(uint32_t state[4], const unsigned char* pending, size_t pendingLength,
                  uint64_t totalBytes) {
    // A one bit, zeros up to 56 bytes into a block, then the length: one block or two.
    unsigned char tail[128] = {};
    std::memcpy(tail, pending, pendingLength);
    tail[pendingLength] = 0x80;
    const size_t tailLength = pendingLength < 56 ? 64 : 128;
    const uint64_t bits = totalBytes * 8;
    for (int i = 0; i < 8; ++i) tail[tailLength - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    CompressBlocks(state, tail, tailLength / 64);
}

}  // namespace codecs_md5
