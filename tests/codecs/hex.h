// Hexadecimal helpers for the codec tests.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The hex digits are read in pairs, and a final odd digit is dropped. For example, "ABC" gives the
// single byte 0xAB.
inline std::vector<unsigned char> FromHex(const std::string& hex) {
    std::vector<unsigned char> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The digits are written in upper case, so every expected string compared with ToHex must be upper
// case too.
inline std::string ToHex(const unsigned char* bytes, size_t length) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (size_t i = 0; i < length; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

inline std::string ToHex(const std::vector<unsigned char>& bytes) {
    return ToHex(bytes.data(), bytes.size());
}

inline std::vector<unsigned char> Bytes(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}
