// Blowfish: 16 rounds over an 18-word P-array and four 256-word S-boxes, both starting from the
// digits of pi and then mixed with the key.
#include "codecs/blowfish.h"

#include <cstring>
#include <vector>

#include "byte_order.h"
#include "blowfish_pi_table.h"

using codecs_bytes::LoadBigEndian;
using codecs_bytes::StoreBigEndian;

namespace {

// The round function: ((S0[a] + S1[b]) ^ S2[c]) + S3[d] over the bytes a..d of x, high first.
inline uint32_t Feistel(const uint32_t (&s)[4][256], uint32_t x) {
    return ((s[0][x >> 24] + s[1][(x >> 16) & 0xff]) ^ s[2][(x >> 8) & 0xff]) + s[3][x & 0xff];
}

// Accepts upper and lower case. Returns -1 for any other character, so callers can reject it.
inline int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

// Appends to bytes rather than replacing them. On an odd length the complete pairs are still
// appended, and false is returned. On a bad digit it stops at that pair and returns false. For
// example, "0A1" appends 0x0A and returns false.
bool HexPairsToBytes(const std::string& hex, std::vector<unsigned char>& bytes) {
    bytes.reserve(bytes.size() + hex.size() / 2);
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        const int high = HexDigitValue(hex[i]);
        const int low = HexDigitValue(hex[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return hex.size() % 2 == 0;
}

// Ok, and any value outside the listed cases, yield an empty string.
const char* BlowfishStatusText(BlowfishStatus status) {
    switch (status) {
        case BlowfishStatus::IncorrectKeyLength:
            return "Incorrect key length";
        case BlowfishStatus::IncorrectBufferLength:
            return "Incorrect buffer length";
        case BlowfishStatus::Ok:
            break;
    }
    return "";
}

// Starts from the initial tables only. Encrypt and Decrypt check keyed_, which only SetKey sets to
// true.
BlowfishCipher::BlowfishCipher() {
    std::memcpy(p_, codecs_blowfish::kInitialP, sizeof(p_));
    std::memcpy(s_, codecs_blowfish::kInitialS, sizeof(s_));
}

// The status from SetKey is dropped. With a null or empty key the object stays unkeyed.
BlowfishCipher::BlowfishCipher(const void* key, size_t length) : BlowfishCipher() {
    SetKey(key, length);
}

BlowfishCipher::BlowfishCipher(const std::string& key) : BlowfishCipher(key.data(), key.size()) {}

// The 16 rounds run as eight pairs of half-rounds using P[0..15]. Crossing the halves when writing
// back, whitened with P[17] and P[16], undoes the swap of the last round.
void BlowfishCipher::EncryptBlock(uint32_t& left, uint32_t& right) const {
    uint32_t l = left, r = right;
    for (int i = 0; i < 16; i += 2) {
        l ^= p_[i];
        r ^= Feistel(s_, l);
        r ^= p_[i + 1];
        l ^= Feistel(s_, r);
    }
    left = r ^ p_[17];
    right = l ^ p_[16];
}

// This is the same structure with the P-array taken in reverse, from P[17] down to P[2], and
// finished with P[0] and P[1]. It therefore inverts EncryptBlock.
void BlowfishCipher::DecryptBlock(uint32_t& left, uint32_t& right) const {
    uint32_t l = left, r = right;
    for (int i = 17; i > 1; i -= 2) {
        l ^= p_[i];
        r ^= Feistel(s_, l);
        r ^= p_[i - 1];
        l ^= Feistel(s_, r);
    }
    left = r ^ p_[0];
    right = l ^ p_[1];
}

// Rekeying first restores the initial tables, so a second SetKey gives the same state as a fresh
// object. On a null or empty key only keyed_ changes.
BlowfishStatus BlowfishCipher::SetKey(const void* key, size_t length) {
    if (!key || length == 0) {
        keyed_ = false;
        return BlowfishStatus::IncorrectKeyLength;
    }
    if (length > kMaxKeyLength) length = kMaxKeyLength;
    const unsigned char* bytes = static_cast<const unsigned char*>(key);

    std::memcpy(p_, codecs_blowfish::kInitialP, sizeof(p_));
    std::memcpy(s_, codecs_blowfish::kInitialS, sizeof(s_));
    size_t next = 0;
    // Key bytes are taken cyclically, four per word, high byte first. With a 3-byte key "abc", the
    // first word is built from a, b, c, a and the second from b, c, a, b.
    for (uint32_t& word : p_) {
        uint32_t keyWord = 0;
        for (int i = 0; i < 4; ++i) {
            keyWord = (keyWord << 8) | bytes[next];
            next = (next + 1) % length;
        }
        word ^= keyWord;
    }
    // Replace the P-array and then the S-boxes, two words at a time, by the cipher of the
    // running block, starting from zero.
    uint32_t left = 0, right = 0;
    for (int i = 0; i < 18; i += 2) {
        EncryptBlock(left, right);
        p_[i] = left;
        p_[i + 1] = right;
    }
    // The running block continues from the last P-array value. The P-array must therefore be
    // finished first, because each later encryption uses the P words just written.
    for (auto& box : s_) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(left, right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
    keyed_ = true;
    return BlowfishStatus::Ok;
}

BlowfishStatus BlowfishCipher::Encrypt(unsigned char* buffer, size_t length) const {
    if (!keyed_) return BlowfishStatus::IncorrectKeyLength;
    // Every block is 8 bytes. It is loaded as two big-endian words: bytes 01 02 03 04 become left
    // = 0x01020304.
    if (!buffer || length == 0 || length % kBlockSize != 0) return BlowfishStatus::IncorrectBufferLength;
    for (size_t offset = 0; offset < length; offset += kBlockSize) {
        uint32_t left = LoadBigEndian(buffer + offset);
        uint32_t right = LoadBigEndian(buffer + offset + 4);
        EncryptBlock(left, right);
        StoreBigEndian(left, buffer + offset);
        StoreBigEndian(right, buffer + offset + 4);
    }
    return BlowfishStatus::Ok;
}

BlowfishStatus BlowfishCipher::Decrypt(unsigned char* buffer, size_t length) const {
    if (!keyed_) return BlowfishStatus::IncorrectKeyLength;
    if (!buffer || length == 0 || length % kBlockSize != 0) return BlowfishStatus::IncorrectBufferLength;
    for (size_t offset = 0; offset < length; offset += kBlockSize) {
        uint32_t left = LoadBigEndian(buffer + offset);
        uint32_t right = LoadBigEndian(buffer + offset + 4);
        DecryptBlock(left, right);
        StoreBigEndian(left, buffer + offset);
        StoreBigEndian(right, buffer + offset + 4);
    }
    return BlowfishStatus::Ok;
}

std::string BlowfishCipher::EncryptToHex(const void* data, size_t length) const {
    if (!data || length == 0 || !keyed_) return std::string();
    // The input is zero-padded up to whole blocks: 10 bytes become 16. The output is therefore 32
    // uppercase hex digits.
    const size_t padded = (length + kBlockSize - 1) / kBlockSize * kBlockSize;
    std::vector<unsigned char> buffer(padded, 0);
    std::memcpy(buffer.data(), data, length);
    Encrypt(buffer.data(), padded);

    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex(padded * 2, '0');
    for (size_t i = 0; i < padded; ++i) {
        hex[2 * i] = kDigits[buffer[i] >> 4];
        hex[2 * i + 1] = kDigits[buffer[i] & 0x0f];
    }
    return hex;
}

// Empty hex gives an empty string and counts as well formed. An unkeyed cipher, or hex with an odd
// length or bad digits, gives an empty string with wellFormed set to false.
std::string BlowfishCipher::DecryptFromHex(const std::string& hex, bool* wellFormed) const {
    if (wellFormed) *wellFormed = true;
    if (hex.empty()) return std::string();
    std::vector<unsigned char> buffer;
    if (!keyed_ || !HexPairsToBytes(hex, buffer)) {
        if (wellFormed) *wellFormed = false;
        return std::string();
    }
    // Decoded bytes that do not fill a whole block are zero-padded before decrypting. For example,
    // 10 bytes become 16.
    const size_t padded = (buffer.size() + kBlockSize - 1) / kBlockSize * kBlockSize;
    buffer.resize(padded, 0);
    Decrypt(buffer.data(), padded);
    // The result ends at the first zero byte after decryption. This drops the zero padding
    // EncryptToHex adds, and also anything after a zero byte in the original data.
    size_t end = 0;
    while (end < padded && buffer[end] != 0) ++end;
    return std::string(reinterpret_cast<const char*>(buffer.data()), end);
}
