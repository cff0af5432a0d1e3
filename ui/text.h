// Small text helpers of the toolkit: parsing attribute values. The toolkit's interface takes
// texts in the ANSI code page; layout files are UTF-8; drawing takes UTF-16 (ui/code_page.h).
#pragma once

#include <string>

namespace ui {

// Lower-case Latin letters of a text (other bytes, double-byte characters included, unchanged).
std::string AsciiLower(std::string text);

// Parses "a,b,c,d" into four integers; false when fewer than `count` numbers are present.
bool ParseInts(const char* text, int* values, int count);

// Parses "#RRGGBB" or "#AARRGGBB" (with or without '#', "0x" accepted) into 0xAARRGGBB.
bool ParseColor(const char* text, unsigned long* argb);

// "true"/"1" are true, everything else false.
bool ParseBool(const char* text);

}  // namespace ui
