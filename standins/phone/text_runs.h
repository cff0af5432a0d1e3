// One line of text in two fonts: Latin letters and digits in a Latin face, everything else in a
// Chinese face. GDI+ does no font fallback, and the Chinese face of some systems (Wine's
// replacement among them) has no Latin glyphs.
#pragma once

#include <string>

#include "gdiplus_include.h"

namespace phone {

enum class TextAlign { Left, Centre, Right };

// Draws `text` on one line inside `box`, vertically centred, clipped at the box's width (the
// end is kept when keepEnd is true, else the start). Returns the drawn width.
float DrawTextLine(Gdiplus::Graphics& g, const std::wstring& text, const Gdiplus::RectF& box, float pixelSize,
                   bool bold, const Gdiplus::Brush& brush, TextAlign align = TextAlign::Left,
                   bool keepEnd = false);

// Width of the line as DrawTextLine would draw it.
float MeasureTextLine(Gdiplus::Graphics& g, const std::wstring& text, float pixelSize, bool bold);

}  // namespace phone
