/*
 * Fits a picture into the drawing area with its proportions kept and centres it there. It then
 * scales the picture bilinearly into a buffer of exactly that size and copies it to the window,
 * with black bands filling the rest of the client area. Draw calls PlacePicture for the rectangle,
 * then ScalePicture for the pixels, and reuses its scaled_ buffer between calls. A quarter turn
 * swaps the picture's width and height for placement and swaps the sampling axes for scaling.
 */
#include "picture_blit.h"

#include <algorithm>

namespace player {

ScreenRect PlacePicture(int pictureWidth, int pictureHeight, const DrawArea& area, int clientWidth,
                        int clientHeight) {
    ScreenRect r;
    int ax = 0, ay = 0, aw = clientWidth, ah = clientHeight;
    if (area.set) {
        ax = area.x;
        ay = area.y;
        // When areaTurned, the stored size is in unturned orientation, so width and height are
        // swapped to get the extent on screen.
        aw = area.areaTurned ? area.height : area.width;
        ah = area.areaTurned ? area.width : area.height;
    }
    const int pw = area.turned ? pictureHeight : pictureWidth;
    const int ph = area.turned ? pictureWidth : pictureHeight;
    if (aw <= 0 || ah <= 0 || pw <= 0 || ph <= 0) return r;
    // Fit by the tighter side, in integers: w/h = pw/ph.
    if (static_cast<long long>(aw) * ph <= static_cast<long long>(ah) * pw) {
        r.width = aw;
        // Worked case: an 800x600 area and a 1920x1080 picture give 864000 <= 1152000, so the
        // width is 800 and the height is 800*1080/1920 = 450; 64-bit products keep large sizes
        // from overflowing int.
        r.height = static_cast<int>(static_cast<long long>(aw) * ph / pw);
    } else {
        r.height = ah;
        r.width = static_cast<int>(static_cast<long long>(ah) * pw / ph);
    }
    // Integer division can round a very thin side down to zero, and then the empty rectangle is
    // returned.
    if (r.width <= 0 || r.height <= 0) return ScreenRect();
    // Continuing the example, y = ay + (600 - 450) / 2 = ay + 75.
    r.x = ax + (aw - r.width) / 2;
    r.y = ay + (ah - r.height) / 2;
    return r;
}

namespace {

// Weight 0 returns a and 256 returns b. Red and blue are blended together in one word and green
// separately; each weighted sum stays inside its own byte lanes, and the top byte of the result is
// always zero.
inline uint32_t Lerp(uint32_t a, uint32_t b, uint32_t w) {  // w in 0..256
    const uint32_t iw = 256 - w;
    const uint32_t rb = (((a & 0xFF00FF) * iw + (b & 0xFF00FF) * w) >> 8) & 0xFF00FF;
    const uint32_t g = (((a & 0xFF00) * iw + (b & 0xFF00) * w) >> 8) & 0xFF00;
    return rb | g;
}

}  // namespace

void ScalePicture(const Picture& picture, bool turned, const ScreenRect& target, std::vector<uint32_t>* out) {
    const int W = picture.width, H = picture.height;
    const int sw = target.width, sh = target.height;
    // Resized before the size checks, so on empty input out still has the target size but is not
    // filled.
    out->resize(static_cast<size_t>(sw) * sh);
    if (W <= 0 || H <= 0 || sw <= 0 || sh <= 0) return;
    // Source position of a destination pixel centre, in 16.16 fixed point, minus half a source
    // pixel for bilinear sampling:
    //   unturned: u = (dx + .5) W / sw,         v = (dy + .5) H / sh
    //   turned:   u = (dy + .5) W / sh,         v = (sw - dx - .5) H / sw
    const int64_t one = 1 << 16;
    int64_t du_dx, dv_dx, du_dy, dv_dy, u00, v00;
    if (!turned) {
        // Source step per destination column; for example W=1920 and sw=800 give 65536*1920/800 =
        // 157286, about 2.4 source pixels.
        du_dx = one * W / sw;
        dv_dx = 0;
        du_dy = 0;
        dv_dy = one * H / sh;
        u00 = du_dx / 2 - one / 2;
        v00 = dv_dy / 2 - one / 2;
    } else {
        du_dx = 0;
        // When turned, moving right along a destination row walks up the source, so v falls, while
        // moving down walks right along u.
        dv_dx = -(one * H / sw);
        du_dy = one * W / sh;
        dv_dy = 0;
        u00 = du_dy / 2 - one / 2;
        v00 = one * H - (one * H / sw) / 2 - one / 2;
    }
    const uint32_t* src = picture.pixels.data();
    uint32_t* dst = out->data();
    for (int dy = 0; dy < sh; ++dy) {
        int64_t u = u00 + du_dy * dy;
        int64_t v = v00 + dv_dy * dy;
        for (int dx = 0; dx < sw; ++dx, u += du_dx, v += dv_dx) {
            // Positions just before the first row or column are clamped to 0, so the edge pixel
            // repeats there.
            int64_t uc = u < 0 ? 0 : u;
            int64_t vc = v < 0 ? 0 : v;
            int x0 = static_cast<int>(uc >> 16), y0 = static_cast<int>(vc >> 16);
            uint32_t fx = static_cast<uint32_t>((uc >> 8) & 0xFF),
                     fy = static_cast<uint32_t>((vc >> 8) & 0xFF);
            // At the last column or row there is no neighbour to blend with, so the weight is
            // zeroed and the edge pixel is used as it is.
            if (x0 >= W - 1) {
                x0 = W - 1;
                fx = 0;
            }
            if (y0 >= H - 1) {
                y0 = H - 1;
                fy = 0;
            }
            const uint32_t* row0 = src + static_cast<size_t>(y0) * W + x0;
            const uint32_t* row1 = fy ? row0 + W : row0;
            const uint32_t top = fx ? Lerp(row0[0], row0[1], fx) : row0[0];
            const uint32_t bottom = fx ? Lerp(row1[0], row1[1], fx) : row1[0];
            *dst++ = fy ? Lerp(top, bottom, fy) : top;
        }
    }
}

bool PictureBlitter::Draw(HWND window, const Picture& picture, const DrawArea& area, ScreenRect* drawn) {
    RECT client;
    if (!IsWindow(window) || !GetClientRect(window, &client)) return false;
    const ScreenRect r = PlacePicture(picture.width, picture.height, area, client.right, client.bottom);
    *drawn = r;
    HDC dc = GetDC(window);
    if (!dc) return false;
    // Black around the picture.
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // The bands lie above, below, left and right of the picture. For an empty placement (all
    // zeros), only the second band is non-empty, and it blacks out the whole client area.
    RECT bands[4] = {{0, 0, client.right, r.y},
                     {0, r.y + r.height, client.right, client.bottom},
                     {0, r.y, r.x, r.y + r.height},
                     {r.x + r.width, r.y, client.right, r.y + r.height}};
    for (const RECT& band : bands)
        if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, black);
    if (r.width > 0 && r.height > 0) {
        ScalePicture(picture, area.turned, r, &scaled_);
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = r.width;
        info.bmiHeader.biHeight = -r.height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, r.x, r.y, static_cast<DWORD>(r.width), static_cast<DWORD>(r.height), 0, 0, 0,
                          static_cast<UINT>(r.height), scaled_.data(), &info, DIB_RGB_COLORS);
    }
    ReleaseDC(window, dc);
    return true;
}

}  // namespace player
