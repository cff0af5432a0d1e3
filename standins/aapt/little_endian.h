// Little-endian fields of the package's binary formats.
#pragma once

#include <cstdint>

namespace aapt {

inline uint16_t U16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t U32(const unsigned char* p) {
    return U16(p) | (static_cast<uint32_t>(U16(p + 2)) << 16);
}

}  // namespace aapt
