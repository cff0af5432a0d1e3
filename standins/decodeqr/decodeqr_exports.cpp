// decodeqr.dll: single_detect_file, the one export of the QR decoder library.
#include "interfaces/decodeqr_api.h"

#include <windows.h>

#include <string>

#include "grey_picture.h"
#include "qr_reader.h"

namespace {

// The caller's path is ANSI; the image codecs take UTF-16. A path that is not valid in the
// code page gives an empty result, i.e. no picture.
std::wstring WideFromAnsi(const char* text) {
    const int len = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (len <= 1) return std::wstring();
    std::wstring wide(static_cast<size_t>(len), L'\0');
    MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text, -1, &wide[0], len);
    wide.resize(static_cast<size_t>(len) - 1);
    return wide;
}

// The code's text in the process's ANSI code page, as callers of the library expect it. Codes
// written by today's generators hold UTF-8 (byte mode, no character set named): valid UTF-8
// with any byte above 0x7F is converted, characters the code page lacks becoming its default
// character. Anything else (plain ASCII, text already in the local code page, binary data) is
// handed over unchanged.
std::string InAnsiCodePage(const std::string& bytes) {
    bool ascii = true;
    for (unsigned char c : bytes) ascii = ascii && c < 0x80;
    if (ascii || bytes.size() > 0x7FFFFFFF) return bytes;
    const int size = static_cast<int>(bytes.size());
    const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (wideLength <= 0) return bytes;  // not UTF-8
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, &wide[0], wideLength);
    const int ansiLength =
        WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    if (ansiLength <= 0) return bytes;
    std::string ansi(static_cast<size_t>(ansiLength), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), wideLength, &ansi[0], ansiLength, nullptr, nullptr);
    return ansi;
}

// Pieces of this size show that callers append what the writer receives.
constexpr size_t kWritePiece = 256;

// Hands `text` to the writer piece by piece; false when the writer took less than offered.
bool Deliver(const std::string& text, void* context, decodeqr_writer writer) {
    for (size_t pos = 0; pos < text.size(); pos += kWritePiece) {
        const size_t n = text.size() - pos < kWritePiece ? text.size() - pos : kWritePiece;
        if (writer(text.data() + pos, 1, n, context) != n) return false;
    }
    return true;
}

}  // namespace

extern "C" DECODEQR_API int DECODEQR_CALL single_detect_file(const char* path, void* context, int reserved,
                                                             int* max_codes, decodeqr_writer writer) {
    if (!path || !writer || reserved != 0) return -1;
    if (!max_codes || *max_codes < 1) return 0;
    // No exception leaves the library: a picture too large for memory reads as no picture.
    try {
        const std::wstring wide_path = WideFromAnsi(path);
        if (wide_path.empty()) return 0;
        GreyPicture picture;
        if (!ReadGreyPicture(wide_path, picture)) return 0;
        std::string text;
        if (!ReadFirstQrCode(picture, text)) return 0;
        Deliver(InAnsiCodePage(text), context, writer);
        return 1;
    } catch (...) {
        return 0;
    }
}
