/*
 * Keeps GDI+ started through a scope object and encodes a Bitmap into an in-memory JPEG or PNG.
 * The encoder is found by MIME type, the picture is saved into an HGLOBAL-backed stream, and the
 * written bytes are copied out. A GdiplusScope must be alive while encoding, and an empty string
 * signals any failure.
 */
#include "image_codec.h"

#include <vector>

using namespace Gdiplus;

namespace phone {

GdiplusScope::GdiplusScope() {
    GdiplusStartupInput input;
    // ok_ records whether start-up worked, so the destructor shuts down only a GDI+ that actually
    // started.
    ok_ = GdiplusStartup(&token_, &input, nullptr) == Ok;
}

GdiplusScope::~GdiplusScope() {
    if (ok_) GdiplusShutdown(token_);
}

namespace {

bool FindEncoder(const wchar_t* mime, CLSID* clsid) {
    UINT count = 0, size = 0;
    // Two-step query: the byte size covers the ImageCodecInfo array plus the strings it points
    // into, which is why the buffer is sized in bytes rather than by count.
    if (GetImageEncodersSize(&count, &size) != Ok || size == 0) return false;
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    if (GetImageEncoders(count, size, codecs) != Ok) return false;
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(codecs[i].MimeType, mime) == 0) {
            *clsid = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}

std::string SaveToBytes(Bitmap& picture, const wchar_t* mime, const EncoderParameters* parameters) {
    CLSID clsid;
    if (!FindEncoder(mime, &clsid)) return std::string();
    IStream* stream = nullptr;
    // TRUE makes releasing the stream free its memory, so the Release below is the only cleanup
    // needed.
    if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) != S_OK) return std::string();
    std::string bytes;
    if (picture.Save(stream, &clsid, parameters) == Ok) {
        HGLOBAL memory = nullptr;
        GetHGlobalFromStream(stream, &memory);
        STATSTG stat = {};
        stream->Stat(&stat, STATFLAG_NONAME);
        // The size comes from Stat, because the HGLOBAL can be larger than what the encoder wrote.
        const size_t size = static_cast<size_t>(stat.cbSize.QuadPart);
        if (memory && size > 0) {
            const void* data = GlobalLock(memory);
            if (data) bytes.assign(static_cast<const char*>(data), size);
            GlobalUnlock(memory);
        }
    }
    stream->Release();
    return bytes;
}

}  // namespace

std::string EncodeJpeg(Bitmap& picture, int quality) {
    // Clamped into 1..100, so 0 becomes 1 and 150 becomes 100.
    ULONG value = static_cast<ULONG>(quality < 1 ? 1 : quality > 100 ? 100 : quality);
    EncoderParameters parameters;
    parameters.Count = 1;
    parameters.Parameter[0].Guid = EncoderQuality;
    parameters.Parameter[0].Type = EncoderParameterValueTypeLong;
    parameters.Parameter[0].NumberOfValues = 1;
    parameters.Parameter[0].Value = &value;
    return SaveToBytes(picture, L"image/jpeg", &parameters);
}

std::string EncodePng(Bitmap& picture) {
    return SaveToBytes(picture, L"image/png", nullptr);
}

}  // namespace phone
