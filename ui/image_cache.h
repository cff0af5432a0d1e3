// Decoded skin images, cached by path. An image is decoded with GDI+ from the skin archive (or
// from a plain file for paths outside it) on first use and kept until dropped.
// GDI+ images must not be drawn by two threads at once, so each thread gets its own decoded copy.
#pragma once

#include <memory>
#include <string>

namespace Gdiplus {
class Bitmap;
}

namespace ui {

// The decoded image (32-bit premultiplied ARGB), or nullptr when the file is missing or not an
// image (logged once per path and thread).
std::shared_ptr<Gdiplus::Bitmap> GetImage(const std::string& path);

// Drops one path from the cache of every thread: the next GetImage decodes the file again
// (a picture that changed on disk is then shown anew).
void DropImage(const std::string& path);
void ClearImageCache();

}  // namespace ui
