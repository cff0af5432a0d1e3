// CDES: single DES in ECB mode over byte buffers and the DES CBC-MAC.
//
// The class works on the textbook bit-per-byte form of a block (64 bytes holding 0 or 1, most
// significant bit of each byte first) and derives the round keys again for every block. It is
// slow but simple to follow; the key-context functions of des_context.h are the fast path.
#pragma once

#include "codecs/codecs_api.h"

class CODECS_API CDES {
public:
    CDES() = default;
    virtual ~CDES();

    // Enciphers (decipher == 0) or deciphers each 8-byte block of `in` into `out` with the 8-byte
    // key (parity bits ignored). Enciphering pads a final partial block with zero bytes, so `out`
    // needs room for `length` rounded up to a multiple of 8. Deciphering needs a positive multiple
    // of 8. Returns 1, or 0 (and leaves `out` alone) for a null pointer or a bad length.
    // `in` and `out` may be the same buffer.
    int CDesEnter(const unsigned char* in, unsigned char* out, int length, const unsigned char* key,
                  int decipher);

    // DES CBC-MAC with a zero starting value over `length` bytes (a multiple of 8, at least 16):
    // writes the 8-byte result to `out` and returns 1; returns 0 and leaves `out` alone otherwise.
    int CDesMac(const unsigned char* in, unsigned char* out, int length, const unsigned char* key);

private:
    // 16 round keys of 48 bits, bit-per-byte, from the 8-byte key.
    static void GenSubKey(const unsigned char* key, unsigned char subKeys[16][48]);
    // One block, bytes in and bytes out; `out` may equal `in`.
    static void endes(const unsigned char* in, const unsigned char* key, unsigned char* out);
    static void undes(const unsigned char* in, const unsigned char* key, unsigned char* out);
    // The round function: the expanded right half combined with the round key (48 bits) goes
    // through the eight S-boxes and the round permutation into 32 bits.
    static void SReplace(const unsigned char in48[48], unsigned char out32[32]);
    // out = a ^ b over 8 bytes.
    static void XOR(const unsigned char* a, const unsigned char* b, unsigned char* out);
    // 64 bits (one per byte) to 8 bytes and back.
    static void Bin2ASCII(const unsigned char bits[64], unsigned char bytes[8]);
    static void ASCII2Bin(const unsigned char bytes[8], unsigned char bits[64]);
    // The 16 rounds with initial and final permutation; `decipher` runs the round keys backwards.
    static void CryptBlock(const unsigned char* in, const unsigned char* key, unsigned char* out,
                           bool decipher);
};
