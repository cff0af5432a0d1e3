/*
 * Decodes JPEG bytes through WIC: the constructor starts COM on the calling thread and creates the
 * imaging factory, and Decode then wraps the bytes in a memory stream, opens frame 0 with the JPEG
 * decoder and produces 32-bit pixels. The two common decoder outputs, 24-bit BGR and 8-bit gray,
 * are widened by hand through the reused scratch_ buffer; any other format goes through the WIC
 * format converter. Results reach `out` only after every step succeeded.
 */
#include "jpeg_decoder.h"

#include <windows.h>
#include <wincodec.h>

namespace player {

namespace {
// Releases its interface on scope exit; operator& hands out the inner pointer's address so
// `&stream` fills it as a COM out-parameter.
template <typename T>
struct ComPtr {
    T* p = nullptr;
    ~ComPtr() {
        if (p) p->Release();
    }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};
}  // namespace

JpegDecoder::JpegDecoder() {
    // Any successful CoInitializeEx, including an already-initialised thread, must be balanced by
    // CoUninitialize, so the flag records success rather than first start.
    comStarted_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    // On failure factory_ stays null, ready() reports false and every Decode returns false.
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&factory_))))
        factory_ = nullptr;
}

JpegDecoder::~JpegDecoder() {
    if (factory_) factory_->Release();
    if (comStarted_) CoUninitialize();
}

bool JpegDecoder::Decode(const std::string& bytes, Picture* out) {
    // The upper bound keeps the size valid for the DWORD cast below.
    if (!factory_ || bytes.empty() || bytes.size() > 0x7FFFFFFF) return false;
    ComPtr<IWICStream> stream;
    // The stream reads the caller's bytes in place without copying them; const_cast only satisfies
    // the non-const parameter type.
    if (FAILED(factory_->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                            static_cast<DWORD>(bytes.size()))))
        return false;
    // The JPEG decoder by name: letting the factory probe every installed decoder costs more
    // than the decoding itself.
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory_->CreateDecoder(GUID_ContainerFormatJpeg, nullptr, &decoder)) ||
        FAILED(decoder->Initialize(stream.p, WICDecodeMetadataCacheOnDemand)))
        return false;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, &frame))) return false;
    UINT width = 0, height = 0;
    // The 8192 cap bounds the pixel vector at 67,108,864 entries and keeps width * 4 and count * 4
    // within UINT.
    if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0 || width > 8192 || height > 8192)
        return false;
    WICPixelFormatGUID format;
    if (FAILED(frame->GetPixelFormat(&format))) return false;
    const size_t count = static_cast<size_t>(width) * height;
    std::vector<uint32_t> pixels(count);
    if (format == GUID_WICPixelFormat24bppBGR || format == GUID_WICPixelFormat8bppGray) {
        // The usual outputs of the JPEG decoder, widened here: the general format converter is
        // several times slower than the decoding.
        const UINT bytesPerPixel = format == GUID_WICPixelFormat24bppBGR ? 3 : 1;
        // Rows are padded to a multiple of 4 bytes: a 5-pixel BGR row is 15 bytes, padded to 16.
        const UINT stride = (width * bytesPerPixel + 3) & ~3u;
        scratch_.resize(static_cast<size_t>(stride) * height);
        if (FAILED(frame->CopyPixels(nullptr, stride, static_cast<UINT>(scratch_.size()), scratch_.data())))
            return false;
        for (UINT y = 0; y < height; ++y) {
            const uint8_t* src = scratch_.data() + static_cast<size_t>(y) * stride;
            uint32_t* dst = pixels.data() + static_cast<size_t>(y) * width;
            if (bytesPerPixel == 3) {
                // Packs blue into bits 0-7, green into 8-15 and red into 16-23, leaving the top
                // byte zero, which is BGRX in memory.
                for (UINT x = 0; x < width; ++x, src += 3) dst[x] = src[0] | (src[1] << 8) | (src[2] << 16);
            } else {
                // Copies gray into all three channels: 0x80 becomes 0x808080.
                for (UINT x = 0; x < width; ++x) dst[x] = src[x] * 0x010101u;
            }
        }
    } else {
        ComPtr<IWICFormatConverter> converter;
        // Writes straight into `pixels` with a stride of width * 4, so no scratch copy is needed.
        if (FAILED(factory_->CreateFormatConverter(&converter)) ||
            FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone,
                                         nullptr, 0.0, WICBitmapPaletteTypeCustom)) ||
            FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(count * 4),
                                         reinterpret_cast<BYTE*>(pixels.data()))))
            return false;
    }
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    // Swapping hands over the buffer without copying, and `out` stays unchanged on every earlier
    // failure.
    out->pixels.swap(pixels);
    return true;
}

}  // namespace player
