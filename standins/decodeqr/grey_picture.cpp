#include "grey_picture.h"

#include <windows.h>
#include <wincodec.h>

namespace {

// Releases a COM interface pointer at the end of its scope.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (p_) p_->Release();
    }
    T** operator&() { return &p_; }
    T* operator->() const { return p_; }
    T* get() const { return p_; }

private:
    T* p_ = nullptr;
};

// COM for the calling thread for the length of one read. The caller's thread may already run
// COM in either model; then it is used as it is.
class ComScope {
public:
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    bool usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT hr_;
};

}  // namespace

bool ReadGreyPicture(const std::wstring& path, GreyPicture& out) {
    ComScope com;
    if (!com.usable()) return false;

    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))))
        return false;
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, &decoder)))
        return false;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, &frame))) return false;
    UINT width = 0, height = 0;
    if (FAILED(frame->GetSize(&width, &height)) || width == 0 || height == 0) return false;
    if (static_cast<long long>(width) * height > kMaxGreyPixels) return false;

    // Every codec converts to 32-bit BGRA; the grey levels are computed here so that alpha can
    // be laid over white.
    ComPtr<IWICBitmapSource> bgra;
    if (FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGRA, frame.get(), &bgra))) return false;
    const UINT stride = width * 4;
    std::vector<BYTE> row_buffer(static_cast<size_t>(stride) * height);
    if (FAILED(bgra->CopyPixels(nullptr, stride, static_cast<UINT>(row_buffer.size()), row_buffer.data())))
        return false;

    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.pixels.resize(static_cast<size_t>(width) * height);
    const BYTE* src = row_buffer.data();
    for (size_t i = 0; i < out.pixels.size(); ++i, src += 4) {
        // Rec. 601 luma in fixed point, then composed over a white background.
        const unsigned luma = (src[2] * 77u + src[1] * 150u + src[0] * 29u) >> 8;
        const unsigned alpha = src[3];
        out.pixels[i] = static_cast<std::uint8_t>((luma * alpha + 255u * (255u - alpha)) / 255u);
    }
    return true;
}
