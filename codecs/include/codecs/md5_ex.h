// CMD5Ex: a 16-byte MD5 value with its hexadecimal text forms.
#pragma once

#include <cstdint>
#include <string>

#include "codecs/codecs_api.h"

class CODECS_API CMD5Ex {
public:
    // All 16 bytes zero.
    CMD5Ex();
    // The four words, each holding four of the bytes in little-endian order (as MD5's state
    // words hold the digest).
    explicit CMD5Ex(const uint32_t words[4]);
    // From text: byte i comes from characters 2i and 2i+1 read as lower-case hexadecimal digits
    // up to the first character that is not one ("0a" gives 10, "a?" gives 10, "A0" gives 0).
    // Missing characters give zero bytes; null or empty text gives zero.
    explicit CMD5Ex(const char* text);

    // Sets the value to the MD5 digest of the bytes.
    void GenerateCMD5Ex(const unsigned char* buffer, int length);
    // 32 lower-case hexadecimal digits.
    std::string ToString() const;

    // Byte-wise exclusive or.
    CMD5Ex operator+(const CMD5Ex& other) const;
    bool operator==(const CMD5Ex& other) const;

private:
    struct Context {
        uint32_t total[2];  // bytes added: low word, high word
        uint32_t state[4];
        unsigned char buffer[64];
    };
    static void CMD5Ex_starts(Context* ctx);
    static void CMD5Ex_update(Context* ctx, const unsigned char* input, size_t length);
    static void CMD5Ex_process(Context* ctx, const unsigned char block[64]);
    static void CMD5Ex_finish(Context* ctx, unsigned char digest[16]);

    unsigned char m_bytes[16];
};
