/*
 * Enciphers and deciphers the enterprise service's data texts, building a fresh BlowfishCipher
 * from the key on each call. Empty text stands for every failure: a refused key, a malformed
 * hexadecimal text, or a decryption that reports bad form.
 */
#include "scripts/enterprise_cipher.h"

#include <cstring>

#include "codecs/blowfish.h"

std::string EncipherEnterpriseText(const std::string& key, const std::string& plaintext) {
    const BlowfishCipher cipher(key);
    if (cipher.status() != BlowfishStatus::Ok) return std::string();
    // The text, its terminating zero byte; EncryptToHex adds the zero bytes up to the block size.
    std::string framed(plaintext.c_str(), strlen(plaintext.c_str()));
    framed.push_back('\0');
    return cipher.EncryptToHex(framed);
}

std::string DecipherEnterpriseText(const std::string& key, const std::string& dataText) {
    const size_t kHexDigitsPerBlock = BlowfishCipher::kBlockSize * 2;
    // A text must be a non-zero multiple of 16 hex digits (two per byte of an 8-byte block). For
    // example, 32 digits pass, but 30 return empty before the key is even set up.
    if (dataText.empty() || dataText.size() % kHexDigitsPerBlock != 0) return std::string();
    const BlowfishCipher cipher(key);
    if (cipher.status() != BlowfishStatus::Ok) return std::string();
    bool wellFormed = false;
    std::string plaintext = cipher.DecryptFromHex(dataText, &wellFormed);
    return wellFormed ? plaintext : std::string();
}
