// An image description as written in layouts and code: either a plain path ("btn.png") or
// attributes "file='btn.png' source='0,0,74,29' dest='3,3,33,21' corner='4,4,4,4' fade='200'".
// source: the part of the picture to draw; dest: where inside the control (else the whole
// control); corner: borders kept unscaled when stretching (nine-part drawing); fade: 0..255.
#pragma once

#include <windows.h>

#include <string>

namespace ui {

struct ImageDesc {
    std::string file;
    RECT source{0, 0, 0, 0};
    bool hasSource = false;
    RECT dest{0, 0, 0, 0};
    bool hasDest = false;
    RECT corner{0, 0, 0, 0};
    int fade = 255;
};

// Parses a description; an empty or unusable text gives an empty file name.
ImageDesc ParseImageDesc(const std::string& text);

}  // namespace ui
