#include "ui/text.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace ui {
namespace {

std::wstring ToWide(const std::string& text, UINT codePage) {
    if (text.empty()) return std::wstring();
    int count = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), &wide[0], count);
    return wide;
}

}  // namespace

std::wstring AnsiToWide(const std::string& ansi) {
    return ToWide(ansi, CP_ACP);
}
std::wstring Utf8ToWide(const std::string& utf8) {
    return ToWide(utf8, CP_UTF8);
}

std::string WideToAnsi(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    int count = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                    nullptr, nullptr);
    std::string ansi(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), &ansi[0], count, nullptr,
                        nullptr);
    return ansi;
}

std::string Utf8ToAnsi(const std::string& utf8) {
    // Pure ASCII (names, numbers, image descriptions) needs no round trip.
    bool ascii = true;
    for (unsigned char c : utf8) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    return ascii ? utf8 : WideToAnsi(Utf8ToWide(utf8));
}

std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool ParseInts(const char* text, int* values, int count) {
    if (!text) return false;
    const char* p = text;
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
    if (len == 6) value |= 0xFF000000UL;
    *argb = value;
    return true;
}

bool ParseBool(const char* text) {
    return text && (std::strcmp(text, "true") == 0 || std::strcmp(text, "1") == 0);
}

}  // namespace ui
