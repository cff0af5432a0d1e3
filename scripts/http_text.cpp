// The text operations of CHttp: URL encoding, the code page conversions and the (absent)
// enterprise cipher.
#include <windows.h>

#include "scripts/http.h"

namespace {

// `text` in code page `codePage` to UTF-16; lengths are explicit so zero bytes survive.
std::wstring ToWide(const std::string& text, UINT codePage) {
    if (text.empty()) return std::wstring();
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (needed <= 0) return std::wstring();
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), length, &wide[0], needed);
    return wide;
}

std::string FromWide(const std::wstring& wide, UINT codePage) {
    if (wide.empty()) return std::string();
    const int length = static_cast<int>(wide.size());
    const int needed = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return std::string();
    std::string text(static_cast<size_t>(needed), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), length, &text[0], needed, nullptr, nullptr);
    return text;
}

bool StaysInUrl(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '_' || byte == '.' || byte == '~';
}

}  // namespace

std::string CHttp::UrlEncode(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (StaysInUrl(byte)) {
            encoded += c;
        } else if (byte == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string CHttp::ToUtf8(const std::string& ansiText) {
    return FromWide(ToWide(ansiText, CP_ACP), CP_UTF8);
}

std::string CHttp::FromUtf8(const std::string& utf8Text) {
    return FromWide(ToWide(utf8Text, CP_UTF8), CP_ACP);
}

std::string CHttp::EncipherRequest(const std::string& /*plaintext*/) {
    return std::string();
}

std::string CHttp::DecipherAnswer(const std::string& /*dataText*/) {
    return std::string();
}
