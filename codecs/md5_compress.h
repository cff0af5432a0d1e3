// The MD5 compression function, shared by the two digest classes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace codecs_md5 {

// The starting state words A, B, C, D.
inline constexpr uint32_t kInitialState[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};

// Runs the 64 steps over `blockCount` consecutive 64-byte blocks.
void CompressBlocks(uint32_t state[4], const unsigned char* data, size_t blockCount);

// The closing steps: compresses the `pendingLength` (< 64) bytes not yet compressed, the
// padding and the message length in bits (`totalBytes` * 8). The digest is then the state words
// as 16 little-endian bytes.
void FinishDigest(uint32_t state[4], const unsigned char* pending, size_t pendingLength, uint64_t totalBytes);

}  // namespace codecs_md5
