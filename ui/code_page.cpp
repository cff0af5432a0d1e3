#include "ui/code_page.h"

#include <windows.h>

#include <array>

namespace code_page {

std::wstring ToWide(std::string_view text, unsigned codePage) {
    if (text.empty()) return std::wstring();
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), length, &wide[0], needed);
    return wide;
}

std::string FromWide(std::wstring_view wide, unsigned codePage) {
    if (wide.empty()) return std::string();
    const int length = static_cast<int>(wide.size());
    const int needed = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return std::string();
    std::string text(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), length, &text[0], needed, nullptr, nullptr);
    return text;
}

std::wstring AnsiToWide(std::string_view ansi) {
    return ToWide(ansi, CP_ACP);
}

std::string WideToAnsi(std::wstring_view wide) {
    return FromWide(wide, CP_ACP);
}

std::wstring Utf8ToWide(std::string_view utf8) {
    return ToWide(utf8, CP_UTF8);
}

std::string WideToUtf8(std::wstring_view wide) {
    return FromWide(wide, CP_UTF8);
}

std::string AnsiToUtf8(std::string_view ansi) {
    return WideToUtf8(AnsiToWide(ansi));
}

std::string Utf8ToAnsi(std::string_view utf8) {
    // Names, numbers and image descriptions are mostly ASCII: no round trip for them.
    for (unsigned char c : utf8) {
        if (c >= 0x80) return WideToAnsi(Utf8ToWide(utf8));
    }
    return std::string(utf8);
}

bool IsAnsiLeadByte(unsigned char byte) {
    // Scanners ask for every byte of a text: answer from a table of the code page taken once
    // (the process's ANSI code page does not change while it runs).
    static const std::array<bool, 256> kLeadBytes = [] {
        std::array<bool, 256> table{};
        for (unsigned value = 0; value < table.size(); ++value) {
            table[value] = IsDBCSLeadByte(static_cast<BYTE>(value)) != FALSE;
        }
        return table;
    }();
    return kLeadBytes[byte];
}

}  // namespace code_page
