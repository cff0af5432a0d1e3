// Free code page conversions, UTF-8 decoding and the longest common run.
#include "utilvex/text_helpers.h"

#include <cstring>
#include <cwchar>
#include <vector>

#include "frame/encoding.h"
#include "utilvex/common_operation.h"

// Decodes one sequence starting at *position and advances it past the sequence; the 5- and 6-byte
// lead forms are accepted too.
unsigned int utf8_decode(const char* text, int* position) {
    // Bad arguments return 63 and leave the position as it is.
    if (!text || !position || *position < 0) return 63;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text) + *position;
    unsigned char lead = s[0];
    int length;
    unsigned int code;
    // Example: E4 B8 AD gives 4, then (4<<6)|0x38 = 0x138, then (0x138<<6)|0x2D = 0x4E2D, and the
    // position moves by 3.
    if (lead < 0x80) {
        length = 1, code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07;
    } else if ((lead & 0xFC) == 0xF8) {
        length = 5, code = lead & 0x03;
    } else if ((lead & 0xFE) == 0xFC) {
        length = 6, code = lead & 0x01;
    } else {
        *position += 1;
        return 63;
    }
    // Following bytes are taken as they are, but never past the text's terminating zero.
    for (int i = 1; i < length; ++i) {
        if (s[i] == 0) {
            *position += 1;
            return 63;
        }
        code = (code << 6) | (s[i] & 0x3F);
    }
    *position += length;
    return code;
}

std::string UrlDecode(const std::string& text) {
    std::string bytes = CCommonOperation::UrlDecode(text);
    // Read the bytes as UTF-8 character by character; each character goes to the ANSI code page.
    std::wstring wide;
    int position = 0;
    // Every call advances the position by at least one, so the loop always ends.
    while (position < static_cast<int>(bytes.size())) {
        unsigned int code = utf8_decode(bytes.c_str(), &position);
        // Example: 0x1F600 minus 0x10000 is 0xF600; 0xF600>>10 = 0x3D gives 0xD83D, and
        // 0xF600&0x3FF = 0x200 gives 0xDE00.
        if (code >= 0x10000 && code <= 0x10FFFF) {
            code -= 0x10000;
            wide += static_cast<wchar_t>(0xD800 + (code >> 10));
            wide += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
        } else if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            wide += L'?';
        } else {
            wide += static_cast<wchar_t>(code);
        }
    }
    return WideToBytes(wide.data(), wide.size(), CP_ACP);
}

// On success the caller owns *out, allocated with new[] and zero-terminated; the count returned
// excludes the terminator. On any 0 result *out is null.
int AnsiToUnicode(const char* text, int length, wchar_t** out) {
    if (out) *out = nullptr;
    if (!text || !out || length <= 0) return 0;
    std::wstring wide = BytesToWide(text, static_cast<size_t>(length), CP_ACP);
    if (wide.empty()) return 0;
    wchar_t* buffer = new wchar_t[wide.size() + 1];
    std::memcpy(buffer, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    *out = buffer;
    return static_cast<int>(wide.size());
}

// Same contract as AnsiToUnicode: the caller frees *out with delete[]; the count excludes the
// terminator.
int UnicodeToAnsi(const wchar_t* text, int length, char** out) {
    if (out) *out = nullptr;
    if (!text || !out || length <= 0) return 0;
    std::string bytes = WideToBytes(text, static_cast<size_t>(length), CP_ACP);
    if (bytes.empty()) return 0;
    char* buffer = new char[bytes.size() + 1];
    std::memcpy(buffer, bytes.c_str(), bytes.size() + 1);
    *out = buffer;
    return static_cast<int>(bytes.size());
}

std::wstring ANSIToUnicode(const std::string& text) {
    // strlen stops at the first embedded zero, so this and the overloads below convert only up to
    // it.
    return BytesToWide(text.c_str(), std::strlen(text.c_str()), CP_ACP);
}

std::string UnicodeToANSI(const std::wstring& text) {
    return WideToBytes(text.c_str(), std::wcslen(text.c_str()), CP_ACP);
}

std::wstring UTF8ToUnicode(const std::string& text) {
    return BytesToWide(text.c_str(), std::strlen(text.c_str()), CP_UTF8);
}

std::string UnicodeToUTF8(const std::wstring& text) {
    return WideToBytes(text.c_str(), std::wcslen(text.c_str()), CP_UTF8);
}

CStringA WChar2Char(const CStringW& text) {
    return CStringA(WideToBytes(text.GetString(), std::wcslen(text.GetString()), CP_ACP));
}

CStringW Char2WChar(const CStringA& text) {
    return CStringW(BytesToWide(text.GetString(), std::strlen(text.GetString()), CP_ACP));
}

// Decodes `length` UTF-8 bytes with BytesToWide and wraps the wide result in a CString.
CString ConvertUtf8ToGBK(const char* text, int length) {
    if (!text || length <= 0) return CString();
    return CString(BytesToWide(text, static_cast<size_t>(length), CP_UTF8));
}

// Finds the longest common run of bytes; returns -1 for null input and 0 for empty input, and *run
// points into `a` without a terminator.
int STR_LCS(const char* a, int lengthA, const char* b, int lengthB, const char** run) {
    if (run) *run = nullptr;
    if (!a || !b) return -1;
    if (lengthA <= 0 || lengthB <= 0) return 0;
    // Classic dynamic programme over one row: previous[j] is the common run ending at a[i-1]
    // and b[j-1].
    std::vector<int> previous(lengthB + 1, 0), current(lengthB + 1, 0);
    int best = 0, bestEndInA = 0;
    for (int i = 1; i <= lengthA; ++i) {
        for (int j = 1; j <= lengthB; ++j) {
            // Example: for a = "abcd" and b = "xbcy", at i = 3 and j = 3 previous[2] is 1, giving
            // 2, so *run = a+1 ("bc").
            current[j] = a[i - 1] == b[j - 1] ? previous[j - 1] + 1 : 0;
            // The strict comparison keeps the first longest run found, the one ending earliest in
            // `a`.
            if (current[j] > best) best = current[j], bestEndInA = i;
        }
        // Swapping reuses both rows; each j from 1 is rewritten on every pass and index 0 stays 0.
        std::swap(previous, current);
    }
    if (run && best > 0) *run = a + bestEndInA - best;
    return best;
}
