// MD5: an incremental MD5 digest over bytes, strings and file streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "codecs/codecs_api.h"

class CODECS_API MD5 {
public:
    // Each constructor starts a new digest and adds the data it is given.
    MD5();
    MD5(const void* input, size_t length);
    explicit MD5(const std::string& text);
    explicit MD5(std::ifstream& stream);

    // Add data. Once the digest is finished (digest() or toString() was called), further data is
    // not taken into account until reset().
    void update(const void* input, size_t length);
    void update(const std::string& text);
    // Reads the stream to its end in blocks of 1024 bytes and closes it; a stream that is
    // already failed or at its end adds nothing.
    void update(std::ifstream& stream);

    // Starts a new digest.
    void reset();
    // The 16 digest bytes; finishes the digest on first use. Valid while the object lives.
    const unsigned char* digest();
    // The digest as 32 lower-case hexadecimal digits.
    std::string toString();

private:
    void transform(const unsigned char block[64]);
    // Little-endian words to bytes; `length` counts bytes (a multiple of 4).
    static void encode(const uint32_t* input, unsigned char* output, size_t length);
    void final();
    static std::string bytesToHexString(const unsigned char* input, size_t length);

    uint32_t _state[4];
    uint32_t _count[2];  // bytes added so far: low word, high word
    unsigned char _buffer[64];
    unsigned char _digest[16];
    bool _finished;
};
