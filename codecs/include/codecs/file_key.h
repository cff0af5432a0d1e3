// The keyed 16-byte file fingerprint (the value behind GetFileKeyValue), over plain types.
//
// With B the N bytes, K the key's L UTF-16 code units and R sixteen zero bytes:
//   forward,  i = 0 .. N-1:  v = B[i], k = K[(v + 16) % L]
//             e = (v + R[v % 16] + k + N) % 255;  R[i % 16] = e;  R[v % 16] = (v + e + k + N) % 255
//   backward, j = N .. 1:    v = B[j-1], k = K[(v + 17) % L], p = j % 16, q = (v + p) % 16
//             g = (v + R[q] + k + N) % 255;  R[p] = g;  R[q] = (v + g + k + N) % 255
// and the result is R as 32 lower-case hexadecimal digits. An empty input gives 32 zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Works through the bytes in pieces, so files of any size can be read a chunk at a time: first
// every byte forwards (AddForward, in order from the start), then every byte backwards
// (AddBackward, chunks in order from the end).
class FileKeyFingerprint {
public:
    // `totalLength` is N; the key must not be empty (keyLength > 0).
    FileKeyFingerprint(uint64_t totalLength, const wchar_t* key, size_t keyLength);

    // The next `count` bytes of the forward pass.
    void AddForward(const unsigned char* bytes, size_t count);
    // The `count` bytes that precede those handed to the previous AddBackward (the last `count`
    // bytes of the input on the first call); they are worked through last byte first.
    void AddBackward(const unsigned char* bytes, size_t count);

    // 32 lower-case hexadecimal digits of R.
    std::string ToHex() const;

private:
    unsigned KeyAt(unsigned index) const { return key_[index % keyLength_]; }

    const wchar_t* key_;  // borrowed: the caller keeps the key alive while this object is used
    size_t keyLength_;
    unsigned lengthTerm_;        // N % 255
    uint64_t forwardIndex_ = 0;  // i of the next forward byte
    uint64_t backwardIndex_;     // j of the next backward byte
    unsigned char r_[16] = {};
};

// The fingerprint of a whole buffer; empty when the key is null or empty.
std::string FileKeyFingerprintHex(const unsigned char* bytes, size_t length, const wchar_t* key,
                                  size_t keyLength);
