// Reads a picture file through the system's image codecs (WIC) into 8-bit grey levels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height levels, row after row, 0 black
};

// Reads the first frame of the picture at `path` (UTF-16). Transparent parts count as white,
// as a code printed on paper would look. Returns false when the file is missing, is no picture
// the codecs know, or is larger than kMaxGreyPixels.
bool ReadGreyPicture(const std::wstring& path, GreyPicture& out);

// Pictures above this many pixels are refused rather than risk running out of memory.
constexpr long long kMaxGreyPixels = 32LL * 1024 * 1024;
