// Static text operations of CMarkup: escaping and unescaping of markup characters and
// references, and UTF-8 / UTF-16 coding.
#include "markup_engine.h"
#include "markup_entities.h"

#include <string>

namespace {

bool IsAsciiLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}
bool IsRefNameChar(wchar_t c) {
    return IsAsciiLetter(c) || (c >= L'0' && c <= L'9') || c == L'_' || c == L':' || c == L'-' || c == L'.' ||
           c == L'#' || c >= 0x80;
}

// An "&" at i opens a well-formed reference: a letter, "#", "_", ":" or a character above 127,
// then name characters up to ";".
bool OpensReference(const wchar_t* text, int i) {
    // Reads until the null terminator with no limit on name length, and accepts "&" only when ";"
    // follows a valid first character and name characters; "&#x41;" qualifies, while "&;", "& x"
    // and "&a b;" do not.
    const wchar_t first = text[i + 1];
    if (!(IsAsciiLetter(first) || first == L'#' || first == L'_' || first == L':' || first >= 0x80))
        return false;
    int j = i + 2;
    while (text[j] && text[j] != L';' && IsRefNameChar(text[j])) ++j;
    return text[j] == L';';
}

int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

// Code point of a numeric reference body ("#x41" or "#65"), 0 when it is not one.
int NumericReference(const wchar_t* name, int len) {
    // Only a lowercase "x" marks hex, so "#X41" yields 0; "#x41" and "#65" both give 65.
    if (len < 2 || name[0] != L'#') return 0;
    const bool hex = name[1] == L'x';
    int i = hex ? 2 : 1;
    if (i >= len) return 0;
    long value = 0;
    for (; i < len; ++i) {
        const int digit =
            hex ? HexValue(name[i]) : (name[i] >= L'0' && name[i] <= L'9' ? name[i] - L'0' : -1);
        if (digit < 0) return 0;
        value = value * (hex ? 16 : 10) + digit;
        // Stopping as soon as the value passes 0x10FFFF keeps the long from overflowing on long
        // digit runs.
        if (value > 0x10FFFF) return 0;
    }
    return static_cast<int>(value);
}

}  // namespace

CString CMarkup::EscapeText(MCD_CSTR szText, int nFlags) {
    const wchar_t* text = szText.pcsz;
    if (!text) return CString();
    // Without NodeEscapeQuotes both quote characters pass through; with it, 'a<"b' becomes
    // 'a&lt;&quot;b'.
    const bool quotes = (nFlags & NodeEscapeQuotes) != 0;
    const bool keepRefs = (nFlags & NodeKeepRefs) != 0;
    std::wstring out;
    out.reserve(wcslen(text) + 16);
    for (int i = 0; text[i]; ++i) {
        const wchar_t c = text[i];
        switch (c) {
            case L'<':
                out += L"&lt;";
                break;
            case L'>':
                out += L"&gt;";
                break;
            case L'&':
                // With NodeKeepRefs a well-formed reference such as "&amp;" is kept as written
                // instead of becoming "&amp;amp;".
                if (keepRefs && OpensReference(text, i))
                    out += c;
                else
                    out += L"&amp;";
                break;
            case L'"':
                if (quotes)
                    out += L"&quot;";
                else
                    out += c;
                break;
            case L'\'':
                if (quotes)
                    out += L"&apos;";
                else
                    out += c;
                break;
            default:
                out += c;
        }
    }
    return CString(std::move(out));
}

CString CMarkup::UnescapeText(MCD_CSTR szText, int nTextLength) {
    const wchar_t* text = szText.pcsz;
    if (!text) return CString();
    // A negative nTextLength means the text is null-terminated.
    const int length = nTextLength < 0 ? static_cast<int>(wcslen(text)) : nTextLength;
    const wchar_t* amp = length > 0 ? wmemchr(text, L'&', length) : nullptr;
    if (!amp) return CString(text, length);  // nothing to resolve: one copy
    std::wstring out;
    out.reserve(length);
    out.append(text, amp - text);
    for (int i = static_cast<int>(amp - text); i < length; ++i) {
        const wchar_t c = text[i];
        if (c != L'&') {
            out += c;
            continue;
        }
        int semi = -1;
        // The ";" must come within ten characters after "&", so a name is at most nine characters
        // long.
        for (int j = i + 1; j < length && j <= i + 10; ++j) {
            if (text[j] == L';') {
                semi = j;
                break;
            }
        }
        int code = 0;
        if (semi > i + 1) {
            const wchar_t* name = text + i + 1;
            const int nameLen = semi - i - 1;
            code = name[0] == L'#' ? NumericReference(name, nameLen) : LookupEntity(name, nameLen);
        }
        // An unknown or invalid reference is copied literally: the "&" is written and the rest
        // follows as plain text.
        if (!code) {
            out += c;
            continue;
        }
        int units = 0;
        wchar_t buf[2];
        // Code points above 0xFFFF come out as two units.
        EncodeCharUTF16(code, buf, units);
        out.append(buf, units);
        // For "&#65;" the ";" is at i + 4, the name "#65" gives 65, "A" is written, and i jumps to
        // the ";" before the loop's increment.
        i = semi;
    }
    return CString(std::move(out));
}

// ---- UTF-8 and UTF-16 --------------------------------------------------------------------

void CMarkup::EncodeCharUTF8(int nUChar, char* pszUTF8, int& nUTF8Len) {
    unsigned c = static_cast<unsigned>(nUChar);
    // Values above 0x10FFFF, including negative input turned unsigned, become U+FFFD.
    if (c > 0x10FFFF) c = 0xFFFD;
    unsigned char bytes[4];
    int n;
    if (c < 0x80) {
        bytes[0] = static_cast<unsigned char>(c);
        n = 1;
    } else if (c < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | (c >> 6));
        bytes[1] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        n = 2;
    } else if (c < 0x10000) {
        bytes[0] = static_cast<unsigned char>(0xE0 | (c >> 12));
        bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        n = 3;
    } else {
        bytes[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
        bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        n = 4;
    }
    // With a null buffer only nUTF8Len grows, which lets callers measure first; bytes are written
    // starting at nUTF8Len. For example, U+00E9 gives C3 A9.
    if (pszUTF8)
        for (int i = 0; i < n; ++i) pszUTF8[nUTF8Len + i] = static_cast<char>(bytes[i]);
    nUTF8Len += n;
}

void CMarkup::EncodeCharUTF16(int nUChar, wchar_t* pwszUTF16, int& nUTF16Len) {
    unsigned c = static_cast<unsigned>(nUChar);
    if (c > 0x10FFFF) c = 0xFFFD;
    if (c < 0x10000) {
        if (pwszUTF16) pwszUTF16[nUTF16Len] = static_cast<wchar_t>(c);
        nUTF16Len += 1;
        return;
    }
    // For U+1F600: 0x1F600 - 0x10000 = 0xF600, so the high unit is 0xD800 | 0x3D = 0xD83D and the
    // low unit is 0xDC00 | 0x200 = 0xDE00.
    c -= 0x10000;
    if (pwszUTF16) {
        pwszUTF16[nUTF16Len] = static_cast<wchar_t>(0xD800 | (c >> 10));
        pwszUTF16[nUTF16Len + 1] = static_cast<wchar_t>(0xDC00 | (c & 0x3FF));
    }
    nUTF16Len += 2;
}

int CMarkup::DecodeCharUTF8(const char*& pszUTF8, const char* pszUTF8End) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pszUTF8);
    const unsigned char* end = reinterpret_cast<const unsigned char*>(pszUTF8End);
    const unsigned lead = *p;
    // The pointer moves past the lead byte before any check, so a failed sequence consumes exactly
    // one byte and callers keep going.
    ++pszUTF8;
    if (lead < 0x80) return static_cast<int>(lead);
    int extra;
    unsigned c, min;
    // Leads C0 and C1 fall to the error branch, as do F5 and above and stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, c = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, c = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, c = lead & 0x07, min = 0x10000;
    } else {
        return -1;
    }
    for (int i = 1; i <= extra; ++i) {
        // A null end pointer means no bound is checked.
        if ((end && p + i >= end) || (p[i] & 0xC0) != 0x80) return -1;
        c = (c << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, values above 0x10FFFF and surrogates are rejected; E2 82 AC decodes to
    // 0x20AC.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
    pszUTF8 += extra;
    return static_cast<int>(c);
}

int CMarkup::DecodeCharUTF16(const wchar_t*& pwszUTF16, const wchar_t* pszUTF16End) {
    const unsigned c = static_cast<unsigned short>(*pwszUTF16++);
    if (c < 0xD800 || c > 0xDFFF) return static_cast<int>(c);
    // A low surrogate with no high one before it fails.
    if (c > 0xDBFF) return -1;
    if ((pszUTF16End && pwszUTF16 >= pszUTF16End)) return -1;
    const unsigned low = static_cast<unsigned short>(*pwszUTF16);
    // When the next unit is not a low surrogate, only the high unit is consumed, so the next unit
    // is decoded on its own.
    if (low < 0xDC00 || low > 0xDFFF) return -1;
    ++pwszUTF16;
    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return static_cast<int>(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
}

int CMarkup::UTF16To8(char* pszUTF8, const wchar_t* pwszUTF16, int nUTF8Count) {
    if (!pwszUTF16) return 0;
    int len = 0;
    while (*pwszUTF16) {
        int c = DecodeCharUTF16(pwszUTF16);
        if (c < 0) c = 0xFFFD;
        int need = 0;
        EncodeCharUTF8(c, nullptr, need);
        if (pszUTF8) {
            // Stops before a character that would not fit in nUTF8Count bytes, so no partial
            // sequence is written; no terminator is added.
            if (len + need > nUTF8Count) break;
            EncodeCharUTF8(c, pszUTF8, len);
        } else {
            len += need;
        }
    }
    return len;
}

int CMarkup::UTF8To16(wchar_t* pwszUTF16, const char* pszUTF8, int nUTF8Count) {
    if (!pszUTF8) return 0;
    const char* p = pszUTF8;
    // A negative count is treated as 0. Each invalid byte becomes one U+FFFD, since the decoder
    // consumes one byte on failure; a null output only counts units.
    const char* end = pszUTF8 + (nUTF8Count < 0 ? 0 : nUTF8Count);
    int len = 0;
    while (p < end) {
        int c = DecodeCharUTF8(p, end);
        if (c < 0) c = 0xFFFD;
        EncodeCharUTF16(c, pwszUTF16, len);
    }
    return len;
}

bool CMarkup::DetectUTF8(const char* pText, int nTextLen, int* pnNonASCII, bool* bErrorAtEnd) {
    int nonAscii = 0;
    bool endedInside = false;
    bool ok = true;
    if (pText) {
        const char* p = pText;
        const char* end = pText + (nTextLen < 0 ? 0 : nTextLen);
        // Stops at a zero byte even before nTextLen is reached.
        while (p < end && *p) {
            if (static_cast<unsigned char>(*p) < 0x80) {
                ++p;
                continue;
            }
            // Counted once per multibyte sequence, not once per byte.
            ++nonAscii;
            const char* start = p;
            if (DecodeCharUTF8(p, end) < 0) {
                // Ending inside a sequence: every byte up to the end continues it correctly.
                const unsigned lead = static_cast<unsigned char>(*start);
                // need is the length the lead byte calls for: a buffer ending E2 82 has need 3
                // with only two bytes left, both fitting the sequence, so bErrorAtEnd is set; the
                // function still returns false.
                const int need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
                bool cut = need && start + need > end;
                for (const char* q = start + 1; cut && q < end; ++q)
                    if ((static_cast<unsigned char>(*q) & 0xC0) != 0x80) cut = false;
                endedInside = cut;
                ok = false;
                break;
            }
        }
    }
    if (pnNonASCII) *pnNonASCII = nonAscii;
    if (bErrorAtEnd) *bErrorAtEnd = endedInside;
    return ok;
}
