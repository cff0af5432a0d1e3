#include "ansi_text.h"

#include <windows.h>

namespace media {

namespace {

std::wstring ToWide(const std::string& bytes, UINT codePage) {
    if (bytes.empty()) return std::wstring();
    int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0) return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
    return out;
}

std::string FromWide(const std::wstring& wide, UINT codePage) {
    if (wide.empty()) return std::string();
    int n = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr,
                                nullptr);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), &out[0], n, nullptr,
                        nullptr);
    return out;
}

}  // namespace

std::string AnsiToUtf8(const std::string& ansi) {
    return FromWide(ToWide(ansi, CP_ACP), CP_UTF8);
}
std::string Utf8ToAnsi(const std::string& utf8) {
    return FromWide(ToWide(utf8, CP_UTF8), CP_ACP);
}
std::wstring AnsiToWide(const std::string& ansi) {
    return ToWide(ansi, CP_ACP);
}
std::string WideToAnsi(const std::wstring& wide) {
    return FromWide(wide, CP_ACP);
}

}  // namespace media
