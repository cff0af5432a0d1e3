// Where a picture lands in the window and how it gets there: fitted into the drawing area with
// its proportions kept and centred, optionally turned a quarter clockwise, scaled with bilinear
// filtering into a buffer of the drawn size and copied to the window; the rest of the client
// area is painted black.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "jpeg_decoder.h"

namespace player {

struct DrawArea {
    bool set = false;  // false: the whole client area
    int x = 0, y = 0;
    int width = 0, height = 0;  // unturned orientation when `areaTurned`
    bool areaTurned = false;
    bool turned = false;  // draw the picture a quarter clockwise
};

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// The picture's rectangle in client coordinates; empty when nothing fits.
ScreenRect PlacePicture(int pictureWidth, int pictureHeight, const DrawArea& area, int clientWidth,
                        int clientHeight);

// Scales (and turns) `picture` into `out` of size target.width x target.height.
void ScalePicture(const Picture& picture, bool turned, const ScreenRect& target, std::vector<uint32_t>* out);

class PictureBlitter {
public:
    // Draws into the window's client area; false when the window cannot be drawn into.
    bool Draw(HWND window, const Picture& picture, const DrawArea& area, ScreenRect* drawn);

private:
    std::vector<uint32_t> scaled_;
};

}  // namespace player
