/*
 * Caches GDI+ bitmaps decoded from skin files, keyed by the calling thread and normalised path.
 * GetImage looks up the key under the lock, decodes on a miss without holding it, then stores the
 * result, including nullptr for failures, so a bad path is decoded and logged only once per
 * thread. DropImage and ClearImageCache remove entries for all threads.
 */
#include "ui/image_cache.h"

#include <windows.h>
#include <objidl.h>
#include <shlwapi.h>
#include "ui/gdiplus_include.h"

#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "ui/archive.h"
#include "ui/log.h"
#include "ui/skin.h"

namespace ui {
namespace {

using Key = std::pair<DWORD, std::string>;  // thread id, normalised path

struct Cache {
    std::mutex lock;
    // A stored nullptr is a cached failure, so missing files are not read again until dropped.
    std::map<Key, std::shared_ptr<Gdiplus::Bitmap>> images;  // nullptr: known to be missing
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

std::shared_ptr<Gdiplus::Bitmap> Decode(const std::string& path) {
    std::string bytes;
    if (!ReadSkinFile(path, &bytes)) {
        Log("ui: image %s not found", path.c_str());
        return nullptr;
    }
    IStream* stream =
        SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    if (!stream) return nullptr;
    std::shared_ptr<Gdiplus::Bitmap> result;
    {
        // The inner scope destroys the bitmap before the stream is released, since a GDI+ bitmap
        // made from a stream reads from it.
        Gdiplus::Bitmap decoded(stream);
        if (decoded.GetLastStatus() == Gdiplus::Ok && decoded.GetWidth() > 0) {
            // A copy in the drawing format: independent of the stream, and the fastest to draw.
            int width = static_cast<int>(decoded.GetWidth());
            int height = static_cast<int>(decoded.GetHeight());
            auto copy = std::make_shared<Gdiplus::Bitmap>(width, height, PixelFormat32bppPARGB);
            {
                Gdiplus::Graphics graphics(copy.get());
                // Source-copy writes pixels as they are, without blending with the new bitmap's
                // empty content.
                graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
                graphics.DrawImage(&decoded, 0, 0, width, height);
            }
            result = copy;
        } else {
            Log("ui: image %s cannot be decoded", path.c_str());
        }
    }
    stream->Release();
    return result;
}

}  // namespace

std::shared_ptr<Gdiplus::Bitmap> GetImage(const std::string& path) {
    if (path.empty()) return nullptr;
    Key key(GetCurrentThreadId(), CZipArchive::NormaliseName(path));
    Cache& cache = TheCache();
    {
        std::lock_guard<std::mutex> guard(cache.lock);
        auto it = cache.images.find(key);
        if (it != cache.images.end()) return it->second;
    }
    // Decoding runs outside the lock so other threads are not held up. The thread id in the key
    // means no other thread can fill this entry meanwhile.
    auto image = Decode(path);
    std::lock_guard<std::mutex> guard(cache.lock);
    cache.images[key] = image;
    return image;
}

void DropImage(const std::string& path) {
    std::string name = CZipArchive::NormaliseName(path);
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    // Matches on the path part of the key only, so the entry of every thread is removed.
    for (auto it = cache.images.begin(); it != cache.images.end();) {
        it = it->first.second == name ? cache.images.erase(it) : std::next(it);
    }
}

void ClearImageCache() {
    Cache& cache = TheCache();
    std::lock_guard<std::mutex> guard(cache.lock);
    cache.images.clear();
}

}  // namespace ui
