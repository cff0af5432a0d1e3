// MD5: buffering of the incremental digest around the shared compression function.
#include "codecs/md5.h"

#include <cstring>

#include "md5_compress.h"

MD5::MD5() {
    reset();
}

MD5::MD5(const void* input, size_t length) {
    reset();
    update(input, length);
}

MD5::MD5(const std::string& text) {
    reset();
    update(text);
}

MD5::MD5(std::ifstream& stream) {
    reset();
    update(stream);
}

void MD5::reset() {
    _finished = false;
    _count[0] = _count[1] = 0;
    std::memcpy(_state, codecs_md5::kInitialState, sizeof(_state));
    std::memset(_buffer, 0, sizeof(_buffer));
    std::memset(_digest, 0, sizeof(_digest));
}

void MD5::update(const void* input, size_t length) {
    // Once the digest is finished, new data is dropped until reset(); a null pointer or a zero
    // length adds nothing and leaves the count unchanged.
    if (_finished || !input || length == 0) return;
    const unsigned char* bytes = static_cast<const unsigned char*>(input);
    // Bytes waiting in _buffer: the low count word alone is enough because 2^32 is a multiple of
    // 64, e.g. 70 bytes so far leaves 6.
    const size_t buffered = _count[0] % 64;
    // The 64-bit sum carries the low word's overflow into the high word.
    const uint64_t total = ((uint64_t(_count[1]) << 32) | _count[0]) + length;
    _count[0] = static_cast<uint32_t>(total);
    _count[1] = static_cast<uint32_t>(total >> 32);

    if (buffered != 0) {
        const size_t room = 64 - buffered;
        // Too few to fill the block: with 10 buffered and 20 new, room is 54, so all 20 wait and
        // nothing is compressed.
        if (length < room) {
            std::memcpy(_buffer + buffered, bytes, length);
            return;
        }
        std::memcpy(_buffer + buffered, bytes, room);
        transform(_buffer);
        bytes += room;
        length -= room;
    }
    // Whole blocks straight from the caller's memory.
    const size_t blocks = length / 64;
    codecs_md5::CompressBlocks(_state, bytes, blocks);
    // No bytes are pending at this point, so the remainder under 64 bytes goes to the buffer's
    // start, where final() expects it.
    std::memcpy(_buffer, bytes + blocks * 64, length % 64);
}

void MD5::update(const std::string& text) {
    update(text.data(), text.size());
}

void MD5::update(std::ifstream& stream) {
    if (!stream || stream.eof()) return;
    char block[1024];
    // A short last read sets eof and fail, yet gcount still reports its bytes, so they are added
    // before the loop ends.
    while (stream) {
        stream.read(block, sizeof(block));
        const std::streamsize got = stream.gcount();
        if (got > 0) update(block, static_cast<size_t>(got));
    }
    stream.close();
}

const unsigned char* MD5::digest() {
    if (!_finished) {
        // final() compresses the padding into _state, so it must run only once; _finished guards
        // that.
        final();
        _finished = true;
    }
    return _digest;
}

std::string MD5::toString() {
    return bytesToHexString(digest(), 16);
}

void MD5::transform(const unsigned char block[64]) {
    codecs_md5::CompressBlocks(_state, block, 1);
}

void MD5::encode(const uint32_t* input, unsigned char* output, size_t length) {
    // j steps four bytes while i steps one word, so length must be a multiple of 4.
    for (size_t i = 0, j = 0; j < length; ++i, j += 4) {
        output[j] = static_cast<unsigned char>(input[i]);
        output[j + 1] = static_cast<unsigned char>(input[i] >> 8);
        output[j + 2] = static_cast<unsigned char>(input[i] >> 16);
        output[j + 3] = static_cast<unsigned char>(input[i] >> 24);
    }
}

void MD5::final() {
    const uint64_t total = (uint64_t(_count[1]) << 32) | _count[0];
    codecs_md5::FinishDigest(_state, _buffer, static_cast<size_t>(total % 64), total);
    encode(_state, _digest, sizeof(_digest));
}

std::string MD5::bytesToHexString(const unsigned char* input, size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        hex += kDigits[input[i] >> 4];
        hex += kDigits[input[i] & 0x0f];
    }
    return hex;
}
