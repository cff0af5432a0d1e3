// A second Blowfish, written for the tests alone, so that the store files' bytes are checked
// against values worked out without the program's codec. Its tables are the hexadecimal digits
// of pi, computed here (Machin's formula on a fixed-point big number), not copied from anywhere.
// Before anything else trusts it, it is checked against the published ECB vectors.
#pragma once

#include <cstdint>
#include <string>

namespace store_test {

class ReferenceBlowfish {
public:
    explicit ReferenceBlowfish(const std::string& key);

    void EncryptBlock(uint32_t& left, uint32_t& right) const;
    void DecryptBlock(uint32_t& left, uint32_t& right) const;
    // 8 bytes in place, big-endian halves.
    void EncryptBytes(unsigned char* block) const;

    // The store form of `text`: text, a zero byte, zeros to a multiple of 8, enciphered block by
    // block, every byte as "%02X".
    std::string StoreHex(const std::string& text) const;
    // The inverse of the above for whole, well-formed hexadecimal text: deciphered bytes up to the
    // first zero byte.
    std::string FromStoreHex(const std::string& hex) const;

private:
    uint32_t p_[18];
    uint32_t s_[4][256];
};

// The first `count` 32-bit words of the fraction of pi in hexadecimal (0x243F6A88, 0x85A308D3, …).
const uint32_t* PiFractionWords(size_t count);

}  // namespace store_test
