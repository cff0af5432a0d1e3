// CMD5Ex: a digest value; its own small context feeds the shared compression function.
#include "codecs/md5_ex.h"

#include <cstring>

#include "md5_compress.h"

namespace {

// Value of a lower-case hexadecimal digit, or -1 (upper-case letters included).
int LowerHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

CMD5Ex::CMD5Ex() {
    std::memset(m_bytes, 0, sizeof(m_bytes));
}

CMD5Ex::CMD5Ex(const uint32_t words[4]) {
    for (int w = 0; w < 4; ++w) {
        for (int i = 0; i < 4; ++i) m_bytes[4 * w + i] = static_cast<unsigned char>(words[w] >> (8 * i));
    }
}

// Text is read in pairs: "a?" reads 'a' as 10 and then '?' ends the pair's digits, giving 10; "A0"
// stops at once and gives 0.
CMD5Ex::CMD5Ex(const char* text) : CMD5Ex() {
    if (!text) return;
    size_t position = 0;
    for (int i = 0; i < 16; ++i) {
        if (text[position] == '\0') break;  // shorter text: the rest stays zero
        unsigned value = 0;
        bool reading = true;
        for (int k = 0; k < 2; ++k) {
            const char c = text[position];
            if (c == '\0') break;  // the text ends inside this pair
            ++position;
            // After a non-digit the rest of the pair is still consumed but ignored, so each byte
            // keeps starting at character 2i.
            const int digit = reading ? LowerHexDigit(c) : -1;
            if (digit < 0) {
                reading = false;
            } else {
                value = value * 16 + static_cast<unsigned>(digit);
            }
        }
        // A lone last digit is not shifted: "abc" gives bytes 0xab and 0x0c, the rest zero.
        m_bytes[i] = static_cast<unsigned char>(value);
    }
}

// Each call starts a fresh context, so the value depends on this buffer alone; a null buffer or a
// length of zero or less gives the digest of empty input.
void CMD5Ex::GenerateCMD5Ex(const unsigned char* buffer, int length) {
    Context ctx;
    CMD5Ex_starts(&ctx);
    if (buffer && length > 0) CMD5Ex_update(&ctx, buffer, static_cast<size_t>(length));
    CMD5Ex_finish(&ctx, m_bytes);
}

std::string CMD5Ex::ToString() const {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex(32, '0');
    for (int i = 0; i < 16; ++i) {
        hex[2 * i] = kDigits[m_bytes[i] >> 4];
        hex[2 * i + 1] = kDigits[m_bytes[i] & 0x0f];
    }
    return hex;
}

CMD5Ex CMD5Ex::operator+(const CMD5Ex& other) const {
    CMD5Ex sum;
    // Exclusive or, so x + x is all zeros and the order of the operands does not matter.
    for (int i = 0; i < 16; ++i) sum.m_bytes[i] = m_bytes[i] ^ other.m_bytes[i];
    return sum;
}

bool CMD5Ex::operator==(const CMD5Ex& other) const {
    return std::memcmp(m_bytes, other.m_bytes, 16) == 0;
}

void CMD5Ex::CMD5Ex_starts(Context* ctx) {
    ctx->total[0] = ctx->total[1] = 0;
    std::memcpy(ctx->state, codecs_md5::kInitialState, sizeof(ctx->state));
}

void CMD5Ex::CMD5Ex_update(Context* ctx, const unsigned char* input, size_t length) {
    size_t buffered = ctx->total[0] % 64;
    // The 64-bit sum carries the low word's overflow into the high word; buffered was taken from
    // the old low word.
    const uint64_t total = ((uint64_t(ctx->total[1]) << 32) | ctx->total[0]) + length;
    ctx->total[0] = static_cast<uint32_t>(total);
    ctx->total[1] = static_cast<uint32_t>(total >> 32);
    while (length > 0) {
        // Every byte passes through the buffer: with 60 buffered and 10 new, 4 fill and compress
        // the block and 6 wait at its start.
        const size_t take = length < 64 - buffered ? length : 64 - buffered;
        std::memcpy(ctx->buffer + buffered, input, take);
        buffered += take;
        input += take;
        length -= take;
        if (buffered == 64) {
            CMD5Ex_process(ctx, ctx->buffer);
            buffered = 0;
        }
    }
}

void CMD5Ex::CMD5Ex_process(Context* ctx, const unsigned char block[64]) {
    codecs_md5::CompressBlocks(ctx->state, block, 1);
}

void CMD5Ex::CMD5Ex_finish(Context* ctx, unsigned char digest[16]) {
    const uint64_t total = (uint64_t(ctx->total[1]) << 32) | ctx->total[0];
    // The count modulo 64 is how many bytes the buffer holds uncompressed; the state words then
    // become the digest in little-endian byte order, the layout CMD5Ex(words) uses.
    codecs_md5::FinishDigest(ctx->state, ctx->buffer, static_cast<size_t>(total % 64), total);
    for (int w = 0; w < 4; ++w) {
        for (int i = 0; i < 4; ++i) digest[4 * w + i] = static_cast<unsigned char>(ctx->state[w] >> (8 * i));
    }
}
