// CDES: DES worked bit by bit, the way the standard describes it.
#include "codecs/des.h"

#include <cstring>

#include "des_tables.h"

using namespace codecs_des;

namespace {

// Bytes per block; CDesEnter and CDesMac step through buffers by this much.
constexpr int kBlockSize = 8;

// out[i] = in[table[i] - 1] for `count` output bits.
void Permute(const unsigned char* in, const unsigned char* table, int count, unsigned char* out) {
    // Table entries are 1-based bit positions, so an entry of 1 picks in[0]; in and out must not
    // overlap.
    for (int i = 0; i < count; ++i) out[i] = in[table[i] - 1];
}

// Rotates a 28-entry bit-per-byte half left by count places, and count may be at most 2, the size
// of saved. With count 1, half[0] moves to half[27] and the rest shift down by one.
void RotateLeft28(unsigned char* half, int count) {
    unsigned char saved[2];
    std::memcpy(saved, half, count);
    std::memmove(half, half + count, 28 - count);
    std::memcpy(half + 28 - count, saved, count);
}

}  // namespace

CDES::~CDES() = default;

void CDES::ASCII2Bin(const unsigned char bytes[8], unsigned char bits[64]) {
    // Bit i is bit 7 - i % 8 of byte i / 8, most significant first: byte 0x80 gives bits[0] = 1
    // and bits[1..7] = 0.
    for (int i = 0; i < 64; ++i) bits[i] = (bytes[i / 8] >> (7 - i % 8)) & 1;
}

void CDES::Bin2ASCII(const unsigned char bits[64], unsigned char bytes[8]) {
    for (int i = 0; i < 8; ++i) {
        unsigned value = 0;
        // Only the low bit of each entry counts, so stray values cannot spill into neighbouring
        // bits.
        for (int b = 0; b < 8; ++b) value = (value << 1) | (bits[i * 8 + b] & 1);
        bytes[i] = static_cast<unsigned char>(value);
    }
}

void CDES::XOR(const unsigned char* a, const unsigned char* b, unsigned char* out) {
    for (int i = 0; i < kBlockSize; ++i) out[i] = a[i] ^ b[i];
}

void CDES::GenSubKey(const unsigned char* key, unsigned char subKeys[16][48]) {
    unsigned char keyBits[64];
    ASCII2Bin(key, keyBits);
    unsigned char cd[56];  // C half then D half
    Permute(keyBits, kPermutedChoice1, 56, cd);
    // cd is rotated in place, so each round's shift adds to all the earlier ones; a round key
    // depends on that running total, not only on kKeyRotations[round].
    for (int round = 0; round < 16; ++round) {
        RotateLeft28(cd, kKeyRotations[round]);
        RotateLeft28(cd + 28, kKeyRotations[round]);
        Permute(cd, kPermutedChoice2, 48, subKeys[round]);
    }
}

void CDES::SReplace(const unsigned char in48[48], unsigned char out32[32]) {
    unsigned char substituted[32];
    for (int box = 0; box < 8; ++box) {
        const unsigned char* six = in48 + box * 6;
        unsigned input = 0;
        // The six bits become a number from 0 to 63, first bit most significant; SBoxLookup's
        // 4-bit result is written back most significant bit first.
        for (int b = 0; b < 6; ++b) input = (input << 1) | six[b];
        unsigned value = SBoxLookup(box, input);
        for (int b = 0; b < 4; ++b) substituted[box * 4 + b] = (value >> (3 - b)) & 1;
    }
    Permute(substituted, kRoundPermutation, 32, out32);
}

void CDES::CryptBlock(const unsigned char* in, const unsigned char* key, unsigned char* out, bool decipher) {
    unsigned char subKeys[16][48];
    GenSubKey(key, subKeys);

    unsigned char bits[64];
    ASCII2Bin(in, bits);
    unsigned char lr[64];  // left half then right half
    Permute(bits, kInitialPermutation, 64, lr);
    unsigned char* left = lr;
    unsigned char* right = lr + 32;

    for (int round = 0; round < 16; ++round) {
        // Deciphering is the same network with round keys taken from 15 down to 0.
        const unsigned char* roundKey = subKeys[decipher ? 15 - round : round];
        unsigned char expanded[48];
        Permute(right, kExpansion, 48, expanded);
        for (int i = 0; i < 48; ++i) expanded[i] ^= roundKey[i];
        unsigned char f[32];
        SReplace(expanded, f);
        for (int i = 0; i < 32; ++i) {
            // newRight is taken before left is overwritten; left gets the old right half.
            unsigned char newRight = left[i] ^ f[i];
            left[i] = right[i];
            right[i] = newRight;
        }
    }

    // The last round's halves go out swapped: right half first.
    unsigned char preOutput[64];
    std::memcpy(preOutput, right, 32);
    std::memcpy(preOutput + 32, left, 32);
    Permute(preOutput, kFinalPermutation, 64, bits);
    Bin2ASCII(bits, out);
}

void CDES::endes(const unsigned char* in, const unsigned char* key, unsigned char* out) {
    CryptBlock(in, key, out, false);
}

void CDES::undes(const unsigned char* in, const unsigned char* key, unsigned char* out) {
    CryptBlock(in, key, out, true);
}

int CDES::CDesEnter(const unsigned char* in, unsigned char* out, int length, const unsigned char* key,
                    int decipher) {
    // Every check comes before any write, so a rejected call leaves out unchanged.
    if (!in || !out || !key || length <= 0) return 0;
    if (decipher && length % kBlockSize != 0) return 0;

    const int fullBlocks = length / kBlockSize;
    for (int i = 0; i < fullBlocks; ++i) {
        const unsigned char* src = in + i * kBlockSize;
        unsigned char* dst = out + i * kBlockSize;
        if (decipher)
            undes(src, key, dst);
        else
            endes(src, key, dst);
    }
    // For length 13 there is one full block and rest is 5: bytes 8..12 are enciphered with three
    // zero bytes, filling out[8..15].
    const int rest = length % kBlockSize;
    if (rest != 0) {  // enciphering only: the tail travels in a zero-filled block
        unsigned char block[kBlockSize] = {};
        // The tail is copied into block first, so this also works when out and in are the same
        // buffer.
        std::memcpy(block, in + fullBlocks * kBlockSize, rest);
        endes(block, key, out + fullBlocks * kBlockSize);
    }
    return 1;
}

int CDES::CDesMac(const unsigned char* in, unsigned char* out, int length, const unsigned char* key) {
    if (!in || !out || !key || length < 2 * kBlockSize || length % kBlockSize != 0) return 0;
    unsigned char running[kBlockSize];
    // Enciphering the first block directly equals XORing it with the zero starting value first.
    endes(in, key, running);
    // For length 16 this loop runs once: the second block is XORed into the first cipher block and
    // enciphered again.
    for (int offset = kBlockSize; offset < length; offset += kBlockSize) {
        XOR(running, in + offset, running);
        endes(running, key, running);
    }
    std::memcpy(out, running, kBlockSize);
    return 1;
}
