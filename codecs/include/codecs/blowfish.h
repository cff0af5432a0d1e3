// BlowfishCipher: the Blowfish block cipher in ECB mode, with hexadecimal text forms.
//
// Used inside utilvex (machine code, web payloads) and by vidlomo (its store files); it is not
// part of utilvex's exported interface. Blocks are two big-endian 32-bit halves.
//
// Errors travel as BlowfishStatus values, never as exceptions: an empty key gives
// IncorrectKeyLength ("Incorrect key length") and leaves the cipher without a key; a buffer
// whose length is not a positive multiple of 8 gives IncorrectBufferLength ("Incorrect buffer
// length") and is left untouched. A cipher without a key refuses to work (IncorrectKeyLength),
// and its text forms then give empty texts, so a failed key can never pass for a cipher text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class BlowfishStatus {
    Ok = 0,
    IncorrectKeyLength,
    IncorrectBufferLength,
};

// "Incorrect key length", "Incorrect buffer length", or "" for Ok.
const char* BlowfishStatusText(BlowfishStatus status);

// Pairs of hexadecimal digits (either case) to bytes, appended to `bytes` in order, up to the end
// of the text or the first pair that is not one (a last single digit is no pair). True when the
// whole text was read that way. Readers of damaged cipher texts keep what came before.
bool HexPairsToBytes(const std::string& hex, std::vector<unsigned char>& bytes);

class BlowfishCipher {
public:
    static constexpr size_t kBlockSize = 8;
    // Longer keys are cut to this many bytes.
    static constexpr size_t kMaxKeyLength = 56;

    // Without a key: SetKey must succeed before anything is enciphered.
    BlowfishCipher();
    // With a key; status() tells whether it was taken.
    BlowfishCipher(const void* key, size_t length);
    explicit BlowfishCipher(const std::string& key);

    // The standard key schedule over the key bytes taken cyclically (at most the first 56).
    BlowfishStatus SetKey(const void* key, size_t length);
    // Ok once a key was taken, else IncorrectKeyLength.
    BlowfishStatus status() const { return keyed_ ? BlowfishStatus::Ok : BlowfishStatus::IncorrectKeyLength; }

    // ECB over `length` bytes in place; `length` must be a positive multiple of 8.
    BlowfishStatus Encrypt(unsigned char* buffer, size_t length) const;
    BlowfishStatus Decrypt(unsigned char* buffer, size_t length) const;

    // One block as two halves.
    void EncryptBlock(uint32_t& left, uint32_t& right) const;
    void DecryptBlock(uint32_t& left, uint32_t& right) const;

    // The bytes zero-padded to a multiple of 8, enciphered, as upper-case hexadecimal pairs.
    // Empty input, or no key, gives an empty text.
    std::string EncryptToHex(const void* data, size_t length) const;
    std::string EncryptToHex(const std::string& data) const { return EncryptToHex(data.data(), data.size()); }

    // Pairs of hexadecimal digits (either case) to bytes, zero-padded to a multiple of 8,
    // deciphered; the result is the bytes up to the first zero byte. An empty text gives an
    // empty text. A text that is not made of whole pairs of hexadecimal digits, or a cipher
    // without a key, gives an empty text and sets *wellFormed (when given) to false.
    std::string DecryptFromHex(const std::string& hex, bool* wellFormed = nullptr) const;

private:
    uint32_t p_[18];
    uint32_t s_[4][256];
    bool keyed_ = false;
};
