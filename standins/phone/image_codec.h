// GDI+ start-up and the JPEG/PNG encoding of the phone's pictures.
#pragma once

#include <string>

#include "gdiplus_include.h"

namespace phone {

// Keeps GDI+ started for the lifetime of the object.
class GdiplusScope {
public:
    GdiplusScope();
    ~GdiplusScope();
    GdiplusScope(const GdiplusScope&) = delete;
    GdiplusScope& operator=(const GdiplusScope&) = delete;
    bool ok() const { return ok_; }

private:
    ULONG_PTR token_ = 0;
    bool ok_ = false;
};

// Encoded bytes, or the empty text when the encoder failed. quality 1..100.
std::string EncodeJpeg(Gdiplus::Bitmap& picture, int quality);
std::string EncodePng(Gdiplus::Bitmap& picture);

}  // namespace phone
