/*
 * Turns an image description into an ImageDesc. A text with no '=' or no quote is taken as a plain
 * path with its surrounding spaces trimmed. Otherwise it is read as a series of key='value' pairs,
 * and unknown keys are skipped.
 */
#include "ui/image_desc.h"

#include <cstdlib>

#include "ui/text.h"

namespace ui {
namespace {

// Needs all four integers. On failure the target rectangle is left unchanged.
bool ReadRect(const std::string& value, RECT* rect) {
    int v[4];
    if (!ParseInts(value.c_str(), v, 4)) return false;
    *rect = RECT{v[0], v[1], v[2], v[3]};
    return true;
}

}  // namespace

ImageDesc ParseImageDesc(const std::string& text) {
    ImageDesc desc;
    if (text.find('=') == std::string::npos || text.find('\'') == std::string::npos) {
        // A plain path.
        size_t begin = text.find_first_not_of(' ');
        size_t end = text.find_last_not_of(' ');
        // All spaces gives npos, and the file stays empty. For example, "  btn.png " gives
        // "btn.png".
        if (begin != std::string::npos) desc.file = text.substr(begin, end - begin + 1);
        return desc;
    }
    size_t pos = 0;
    while (pos < text.size()) {
        size_t eq = text.find('=', pos);
        // Scanning stops at the first pair with no '=', opening quote or closing quote; pairs read
        // before it are kept.
        if (eq == std::string::npos) break;
        size_t open = text.find('\'', eq);
        if (open == std::string::npos) break;
        size_t close = text.find('\'', open + 1);
        if (close == std::string::npos) break;
        std::string key = text.substr(pos, eq - pos);
        // The key is trimmed of spaces, so " dest='1,2,3,4'" still matches.
        key.erase(0, key.find_first_not_of(' '));
        key.erase(key.find_last_not_of(' ') + 1);
        std::string value = text.substr(open + 1, close - open - 1);
        if (key == "file" || key == "res") {
            desc.file = value;
        } else if (key == "source") {
            desc.hasSource = ReadRect(value, &desc.source);
        } else if (key == "dest") {
            desc.hasDest = ReadRect(value, &desc.dest);
        } else if (key == "corner") {
            ReadRect(value, &desc.corner);
        } else if (key == "fade") {
            // Clamped to 0..255. For example, fade='300' gives 255 and fade='-5' gives 0.
            desc.fade = std::atoi(value.c_str());
            if (desc.fade < 0) desc.fade = 0;
            if (desc.fade > 255) desc.fade = 255;
        }
        pos = close + 1;
    }
    return desc;
}

}  // namespace ui
