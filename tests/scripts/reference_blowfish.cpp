/*
 * Builds a Blowfish cipher from tables it computes itself. A small fixed-point big-number kit
 * works on vectors of 32-bit words: it divides, multiplies, adds and subtracts them word by word.
 * ArctanOfInverse sums a series with that kit, and PiFractionWords combines two such series and
 * caches the resulting fraction words. The constructor loads p_ and the four s_ boxes from those
 * words, then mixes in the key. EncryptBlock and DecryptBlock run the rounds through one macro,
 * EncryptBytes and StoreHex add big-endian byte order, zero padding and hex output, and
 * FromStoreHex reverses them.
 */
#include "reference_blowfish.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace store_test {
namespace {

// Fixed point: word 0 is the integer part, words 1.. the fraction, most significant first.
using Fixed = std::vector<uint32_t>;

// Long division from the most significant word down, carrying each remainder into the next word.
// For example, {1, 0} divided by 5 gives word 0 = 0 with remainder 1, then (1 << 32) / 5 =
// 0x33333333 with remainder 1, which is 0.2 in this form.
void DivideBy(Fixed& x, uint32_t divisor) {
    uint64_t remainder = 0;
    for (uint32_t& word : x) {
        const uint64_t current = (remainder << 32) | word;
        word = static_cast<uint32_t>(current / divisor);
        remainder = current % divisor;
    }
}

// Runs from the least significant word up. A carry out of word 0, the integer part, is dropped.
void MultiplyBy(Fixed& x, uint32_t factor) {
    uint64_t carry = 0;
    for (size_t i = x.size(); i-- > 0;) {
        const uint64_t current = static_cast<uint64_t>(x[i]) * factor + carry;
        x[i] = static_cast<uint32_t>(current);
        carry = current >> 32;
    }
}

// y must have at least as many words as x. Any carry out of the integer word is dropped.
void AddTo(Fixed& x, const Fixed& y) {
    uint64_t carry = 0;
    for (size_t i = x.size(); i-- > 0;) {
        const uint64_t sum = static_cast<uint64_t>(x[i]) + y[i] + carry;
        x[i] = static_cast<uint32_t>(sum);
        carry = sum >> 32;
    }
}

// A negative word difference borrows 2^32 and passes a borrow of 1 to the next more significant
// word.
void SubtractFrom(Fixed& x, const Fixed& y) {
    int64_t borrow = 0;
    for (size_t i = x.size(); i-- > 0;) {
        int64_t difference = static_cast<int64_t>(x[i]) - y[i] - borrow;
        borrow = difference < 0 ? 1 : 0;
        if (difference < 0) difference += (int64_t(1) << 32);
        x[i] = static_cast<uint32_t>(difference);
    }
}

bool IsZero(const Fixed& x) {
    for (const uint32_t word : x) {
        if (word != 0) return false;
    }
    return true;
}

// arctan(1/x) = 1/x - 1/(3x^3) + 1/(5x^5) - ...
Fixed ArctanOfInverse(uint32_t x, size_t words) {
    Fixed result(words, 0), power(words, 0);
    power[0] = 1;
    DivideBy(power, x);
    for (uint32_t k = 0; !IsZero(power); ++k) {
        Fixed term = power;
        DivideBy(term, 2 * k + 1);
        if (k % 2 == 0) {
            AddTo(result, term);
        } else {
            SubtractFrom(result, term);
        }
        DivideBy(power, x * x);
    }
    return result;
}

}  // namespace

const uint32_t* PiFractionWords(size_t count) {
    // Cached across calls; it is recomputed only when a larger count is asked for, and that
    // recomputation may move the storage behind an earlier returned pointer.
    static std::vector<uint32_t> digits;
    if (digits.size() < count) {
        // Machin: pi = 16 arctan(1/5) - 4 arctan(1/239); four guard words absorb the rounding of
        // the series' thousands of truncated divisions.
        const size_t words = 1 + count + 4;
        Fixed pi = ArctanOfInverse(5, words);
        MultiplyBy(pi, 4);
        SubtractFrom(pi, ArctanOfInverse(239, words));
        MultiplyBy(pi, 4);
        digits.assign(pi.begin() + 1, pi.begin() + 1 + static_cast<std::ptrdiff_t>(count));
    }
    return digits.data();
}

ReferenceBlowfish::ReferenceBlowfish(const std::string& key) {
    // The first 18 fraction words fill p_ and the next 1024 fill s_[0] to s_[3] in order.
    const uint32_t* pi = PiFractionWords(18 + 4 * 256);
    for (int i = 0; i < 18; ++i) p_[i] = pi[i];
    for (int box = 0; box < 4; ++box) {
        for (int i = 0; i < 256; ++i) s_[box][i] = pi[18 + 256 * box + i];
    }
    size_t at = 0;
    for (int i = 0; i < 18; ++i) {
        uint32_t data = 0;
        for (int byte = 0; byte < 4; ++byte) {
            data = (data << 8) | static_cast<unsigned char>(key[at]);
            // The key is read cyclically, four bytes per entry with the first byte most
            // significant. For the key "abc", p_[0] takes a b c a and p_[1] takes b c a b. An
            // empty key would divide by zero here.
            at = (at + 1) % key.size();
        }
        p_[i] ^= data;
    }
    // Starting from an all-zero block, each encryption's output replaces the next two entries: 9
    // rounds for p_, then 512 for the s-boxes. Each encryption already uses the entries replaced
    // before it, so the order matters.
    uint32_t left = 0, right = 0;
    for (int i = 0; i < 18; i += 2) {
        EncryptBlock(left, right);
        p_[i] = left;
        p_[i + 1] = right;
    }
    for (int box = 0; box < 4; ++box) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(left, right);
            s_[box][i] = left;
            s_[box][i + 1] = right;
        }
    }
}

// Splits x into bytes, with the high byte indexing s_[0]; the additions wrap modulo 2^32.
#define REFERENCE_F(x) \
    (((s_[0][(x) >> 24] + s_[1][((x) >> 16) & 0xff]) ^ s_[2][((x) >> 8) & 0xff]) + s_[3][(x)&0xff])

void ReferenceBlowfish::EncryptBlock(uint32_t& left, uint32_t& right) const {
    uint32_t l = left, r = right;
    for (int round = 0; round < 16; ++round) {
        l ^= p_[round];
        r ^= REFERENCE_F(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= p_[16];
    l ^= p_[17];
    left = l;
    right = r;
}

void ReferenceBlowfish::DecryptBlock(uint32_t& left, uint32_t& right) const {
    uint32_t l = left, r = right;
    // The same rounds with p_ read backwards from 17 to 2, finishing with p_[1] and p_[0]; this
    // undoes EncryptBlock.
    for (int round = 17; round > 1; --round) {
        l ^= p_[round];
        r ^= REFERENCE_F(l);
        std::swap(l, r);
    }
    std::swap(l, r);
    r ^= p_[1];
    l ^= p_[0];
    left = l;
    right = r;
}

#undef REFERENCE_F

void ReferenceBlowfish::EncryptBytes(unsigned char* block) const {
    uint32_t left = 0, right = 0;
    for (int i = 0; i < 4; ++i) {
        left = (left << 8) | block[i];
        right = (right << 8) | block[4 + i];
    }
    EncryptBlock(left, right);
    for (int i = 0; i < 4; ++i) {
        block[i] = static_cast<unsigned char>(left >> (24 - 8 * i));
        block[4 + i] = static_cast<unsigned char>(right >> (24 - 8 * i));
    }
}

// "abc" plus its zero byte is 4 bytes, padded to 8, so one block and 16 hex digits. An 8-byte text
// needs 9 bytes, is padded to 16, and gives 32 digits.
std::string ReferenceBlowfish::StoreHex(const std::string& text) const {
    std::vector<unsigned char> bytes(text.begin(), text.end());
    bytes.push_back(0);
    while (bytes.size() % 8 != 0) bytes.push_back(0);
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (size_t at = 0; at < bytes.size(); at += 8) {
        EncryptBytes(&bytes[at]);
        static const char kDigits[] = "0123456789ABCDEF";
        for (size_t i = 0; i < 8; ++i) {
            hex += kDigits[bytes[at + i] >> 4];
            hex += kDigits[bytes[at + i] & 15];
        }
    }
    return hex;
}

std::string ReferenceBlowfish::FromStoreHex(const std::string& hex) const {
    std::string text;
    // Each 16 digits give one block. A trailing group shorter than 16 digits is ignored.
    for (size_t at = 0; at + 16 <= hex.size(); at += 16) {
        uint32_t left = 0, right = 0;
        std::sscanf(hex.substr(at, 8).c_str(), "%8x", &left);
        std::sscanf(hex.substr(at + 8, 8).c_str(), "%8x", &right);
        DecryptBlock(left, right);
        for (int i = 0; i < 4; ++i) text += static_cast<char>(left >> (24 - 8 * i));
        for (int i = 0; i < 4; ++i) text += static_cast<char>(right >> (24 - 8 * i));
    }
    // Cuts at the first zero byte, so a text that itself contains a zero byte comes back shortened
    // there.
    const size_t zero = text.find('\0');
    return zero == std::string::npos ? text : text.substr(0, zero);
}

}  // namespace store_test
