/*
 * Converts between code-page byte texts and wide texts with the usual two calls: the first
 * measures the result, the second fills a buffer of exactly that size.
 */
#include "frame/encoding.h"

#include <climits>

std::wstring BytesToWide(const char* bytes, size_t length, UINT codePage) {
    // The system calls take int counts, so longer input is refused and gives an empty result, as
    // do null and zero-length input.
    if (!bytes || length == 0 || length > INT_MAX) return std::wstring();
    int n = static_cast<int>(length);
    int count = MultiByteToWideChar(codePage, 0, bytes, n, nullptr, 0);
    // Unconvertible input also comes back empty.
    if (count <= 0) return std::wstring();
    std::wstring out(count, L'\0');
    MultiByteToWideChar(codePage, 0, bytes, n, &out[0], count);
    return out;
}

std::string WideToBytes(const wchar_t* text, size_t length, UINT codePage) {
    if (!text || length == 0 || length > INT_MAX) return std::string();
    int n = static_cast<int>(length);
    int count = WideCharToMultiByte(codePage, 0, text, n, nullptr, 0, nullptr, nullptr);
    if (count <= 0) return std::string();
    std::string out(count, '\0');
    WideCharToMultiByte(codePage, 0, text, n, &out[0], count, nullptr, nullptr);
    return out;
}
