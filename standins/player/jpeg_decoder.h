// Decodes JPEG pictures into 32-bit BGRX pixels with the platform's imaging component (WIC).
// One decoder per thread: it initialises COM on the calling thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct IWICImagingFactory;

namespace player {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // width * height, rows top to bottom
};

class JpegDecoder {
public:
    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    bool ready() const { return factory_ != nullptr; }
    // False for bytes that are not a decodable picture; `out` is then unchanged.
    bool Decode(const std::string& bytes, Picture* out);

private:
    IWICImagingFactory* factory_ = nullptr;  // owned (COM reference)
    std::vector<uint8_t> scratch_;           // decoder output before widening
    bool comStarted_ = false;
};

}  // namespace player
