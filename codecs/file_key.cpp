// The keyed file fingerprint, worked through in chunks.
#include "codecs/file_key.h"

// backwardIndex_ starts at the total length so AddBackward can count positions down to 1, and
// lengthTerm_ folds that length into every update.
FileKeyFingerprint::FileKeyFingerprint(uint64_t totalLength, const wchar_t* key, size_t keyLength)
    : key_(key),
      keyLength_(keyLength),
      lengthTerm_(static_cast<unsigned>(totalLength % 255)),
      backwardIndex_(totalLength) {}

// All sums below stay far inside unsigned range: v < 256, R[] < 255, k < 65536, N % 255 < 255.
void FileKeyFingerprint::AddForward(const unsigned char* bytes, size_t count) {
    for (size_t n = 0; n < count; ++n, ++forwardIndex_) {
        const unsigned v = bytes[n];
        const unsigned k = KeyAt(v + 16);
        // e reads the slot chosen by the byte value before either write. If forwardIndex_ % 16
        // equals v % 16, the second write replaces the first; for v = 20 at index 3, r_[4] is
        // read, then r_[3] and r_[4] are written.
        const unsigned e = (v + r_[v % 16] + k + lengthTerm_) % 255;
        r_[forwardIndex_ % 16] = static_cast<unsigned char>(e);
        r_[v % 16] = static_cast<unsigned char>((v + e + k + lengthTerm_) % 255);
    }
}

void FileKeyFingerprint::AddBackward(const unsigned char* bytes, size_t count) {
    // Bytes go from the chunk's end to its start, so chunks must arrive from the file's end
    // backwards. Once backwardIndex_ reaches 0 any further bytes are ignored, so p comes from
    // positions N down to 1.
    for (size_t n = count; n > 0 && backwardIndex_ > 0; --n, --backwardIndex_) {
        const unsigned v = bytes[n - 1];
        const unsigned k = KeyAt(v + 17);
        const unsigned p = static_cast<unsigned>(backwardIndex_ % 16);
        const unsigned q = (v + p) % 16;
        const unsigned g = (v + r_[q] + k + lengthTerm_) % 255;
        r_[p] = static_cast<unsigned char>(g);
        r_[q] = static_cast<unsigned char>((v + g + k + lengthTerm_) % 255);
    }
}

std::string FileKeyFingerprint::ToHex() const {
    static const char kDigits[] = "0123456789abcdef";
    std::string hex(32, '0');
    for (int i = 0; i < 16; ++i) {
        // Each slot becomes two lower-case digits, high nibble first.
        hex[2 * i] = kDigits[r_[i] >> 4];
        hex[2 * i + 1] = kDigits[r_[i] & 0x0f];
    }
    return hex;
}

std::string FileKeyFingerprintHex(const unsigned char* bytes, size_t length, const wchar_t* key,
                                  size_t keyLength) {
    if (!key || keyLength == 0 || (!bytes && length > 0)) return std::string();
    FileKeyFingerprint fingerprint(length, key, keyLength);
    // With the whole buffer at hand, the backward pass reads the same bytes again.
    fingerprint.AddForward(bytes, length);
    fingerprint.AddBackward(bytes, length);
    return fingerprint.ToHex();
}
