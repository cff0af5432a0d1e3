/*
 * Parses attribute texts: lowercases Latin letters, reads integer lists, hexadecimal colours and
 * booleans. Each parser returns false on a null text.
 */
#include "ui/text.h"

#include <cstdlib>
#include <cstring>

namespace ui {

std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool ParseInts(const char* text, int* values, int count) {
    if (!text) return false;
    const char* p = text;
    // Any run of spaces and commas separates numbers. With count 4, "1, 2,,3 4" gives 1, 2, 3, 4,
    // and text after the last number is ignored.
    for (int i = 0; i < count; ++i) {
        while (*p == ' ' || *p == ',') ++p;
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        if (end == p) return false;
        values[i] = static_cast<int>(v);
        p = end;
    }
    return true;
}

bool ParseColor(const char* text, unsigned long* argb) {
    if (!text) return false;
    while (*text == ' ') ++text;
    if (*text == '#')
        ++text;
    else if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text += 2;
    size_t len = 0;
    while (std::strchr("0123456789abcdefABCDEF", text[len]) && text[len]) ++len;
    if (len != 6 && len != 8) return false;
    unsigned long value = std::strtoul(std::string(text, len).c_str(), nullptr, 16);
    // Six digits get an opaque alpha: "#336699" becomes 0xFF336699.
    if (len == 6) value |= 0xFF000000UL;
    *argb = value;
    return true;
}

bool ParseBool(const char* text) {
    return text && (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0);
}

}  // namespace ui
