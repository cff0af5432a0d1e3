// CCommonOperation: text encodings, Base64, addresses, random numbers and versions.
#include "utilvex/common_operation.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "frame/base64_alphabet.h"
#include "frame/encoding.h"

void CCommonOperation::ConvertGBKToUtf8(CString& text) {
    // The text is encoded to UTF-8 bytes, and those bytes are then read back in the ANSI code
    // page. The next method does the reverse pairing.
    std::string utf8 = WideToBytes(text.GetString(), text.GetLength(), CP_UTF8);
    text = CString(BytesToWide(utf8.data(), utf8.size(), CP_ACP));
}

void CCommonOperation::ConvertUtf8ToGBK(CString& text) {
    std::string ansi = WideToBytes(text.GetString(), text.GetLength(), CP_ACP);
    text = CString(BytesToWide(ansi.data(), ansi.size(), CP_UTF8));
}

CString CCommonOperation::ServerStrToLocalStr(const CString& text) {
    // The wide characters' storage is taken as raw bytes, cut at the first zero byte, and widened
    // from the ANSI code page.
    const char* bytes = reinterpret_cast<const char*>(text.GetString());
    size_t count = static_cast<size_t>(text.GetLength()) * sizeof(wchar_t);
    const void* zero = std::memchr(bytes, 0, count);
    if (zero) count = static_cast<const char*>(zero) - bytes;
    return CString(BytesToWide(bytes, count, CP_ACP));
}

int CCommonOperation::DeleteLeftRightEmptyStr(CString& text) {
    // Always returns 1.
    text.Trim();
    return 1;
}

// ---- Base64 ------------------------------------------------------------------------------------

namespace {

// Value of a Base64 character, -1 outside the alphabet ("=" included).
int Base64Value(unsigned char c) {
    // A zero byte is excluded because strchr would match the alphabet's terminator and give 64.
    const char* at = c ? std::strchr(kBase64Alphabet, c) : nullptr;
    return at ? static_cast<int>(at - kBase64Alphabet) : -1;
}

// Decodes into out[0..outSize) and returns the number of bytes written.
int Base64DecodeInto(const char* text, int length, unsigned char* out, int outSize) {
    if (!text || !out || length <= 0 || outSize <= 0) return 0;
    unsigned int bits = 0;
    int bitCount = 0;
    int written = 0;
    for (int i = 0; i < length; ++i) {
        int value = Base64Value(static_cast<unsigned char>(text[i]));
        // The first character outside the alphabet, "=" included, ends decoding. Leftover bits
        // fewer than 8 are dropped: "xx==" gives 12 bits, so one byte, and 4 bits are discarded.
        if (value < 0) break;
        bits = (bits << 6) | static_cast<unsigned int>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            // Output stops at outSize even when input remains.
            if (written >= outSize) break;
            bitCount -= 8;
            out[written++] = static_cast<unsigned char>((bits >> bitCount) & 0xFF);
        }
    }
    return written;
}

}  // namespace

int CCommonOperation::Base64Encode(const unsigned char* data, int length, char* out, int outSize) {
    if (!data || length < 0) length = 0;
    // The length rounds up to whole groups of four: 4 bytes give (4+2)/3*4 = 8 characters.
    const int encodedLength = (length + 2) / 3 * 4;
    // A null or zero-size buffer turns the call into a size query.
    if (!out || outSize <= 0) return encodedLength;

    int pos = 0;
    // A group is written only when four slots remain, and the terminator only when one more fits.
    // A buffer of exactly encodedLength therefore gets no terminator.
    for (int i = 0; i < length && pos + 4 <= outSize; i += 3) {
        unsigned int group = static_cast<unsigned int>(data[i]) << 16;
        int present = length - i < 3 ? length - i : 3;
        if (present > 1) group |= static_cast<unsigned int>(data[i + 1]) << 8;
        if (present > 2) group |= data[i + 2];
        out[pos++] = kBase64Alphabet[(group >> 18) & 63];
        out[pos++] = kBase64Alphabet[(group >> 12) & 63];
        // One byte left makes two characters plus "==". Two bytes left make three characters plus
        // "=".
        out[pos++] = present > 1 ? kBase64Alphabet[(group >> 6) & 63] : '=';
        out[pos++] = present > 2 ? kBase64Alphabet[group & 63] : '=';
    }
    if (pos < outSize) out[pos] = '\0';
    return encodedLength;
}

int CCommonOperation::Base64Decode(const char* text, int length, unsigned char* out, int outSize) {
    if (!text || length <= 0) return 0;
    // The count this call writes is not used. The return value comes from the input's length and
    // padding alone.
    Base64DecodeInto(text, length, out, outSize);
    // Announced size: whole groups of the input, less the padding (at most two "=").
    int padding = 0;
    while (padding < 2 && padding < length && text[length - 1 - padding] == '=') ++padding;
    // For example, 8 characters ending in "=" give 8/4*3-1 = 5.
    int announced = length / 4 * 3 - padding;
    return announced > 0 ? announced : 0;
}

int CCommonOperation::Base64Encode(const CString& text, CString& encoded) {
    std::string bytes = WideToBytes(text.GetString(), text.GetLength(), CP_ACP);
    // The buffer holds the full encoding plus one, so the terminator that strlen relies on always
    // fits.
    std::vector<char> buffer((bytes.size() + 2) / 3 * 4 + 1, '\0');
    Base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                 buffer.data(), static_cast<int>(buffer.size()));
    encoded = CString(BytesToWide(buffer.data(), std::strlen(buffer.data()), CP_ACP));
    return encoded.GetLength();
}

int CCommonOperation::Base64Decode(const CString& text, CString& decoded) {
    std::string chars = WideToBytes(text.GetString(), text.GetLength(), CP_ACP);
    // Three extra bytes leave room for a trailing partial group of input.
    std::vector<unsigned char> buffer(chars.size() / 4 * 3 + 3, 0);
    int written = Base64DecodeInto(chars.data(), static_cast<int>(chars.size()), buffer.data(),
                                   static_cast<int>(buffer.size()));
    const char* bytes = reinterpret_cast<const char*>(buffer.data());
    const void* zero = std::memchr(bytes, 0, written);
    // The decoded bytes are cut at the first zero byte before being widened from the ANSI code
    // page.
    size_t count = zero ? static_cast<const char*>(zero) - bytes : static_cast<size_t>(written);
    decoded = CString(BytesToWide(bytes, count, CP_ACP));
    return decoded.GetLength();
}

// ---- Numbers, addresses, versions ----------------------------------------------------------------

int CCommonOperation::RandNum(int low, int high) {
    // Equal bounds return low without touching rand. Otherwise, for low below high the result lies
    // in [low, high): 1 and 5 give span 4 and results 1 to 4.
    if (low == high) return low;
    srand(static_cast<unsigned int>(time(nullptr)));
    long long span = static_cast<long long>(high) - low;  // no overflow for distant bounds
    return static_cast<int>(low + rand() % span);
}

std::string CCommonOperation::UrlEncode(const std::string& text) {
    static const char kReserved[] = "!#$&'()*+,/:;=?@[] ";
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        // The c != 0 test keeps strchr from matching the terminator. Bytes of 0x80 and above, the
        // listed marks and space become %XX, so a space becomes "%20". Every other byte, control
        // bytes included, is copied.
        if (c >= 0x80 || (c != 0 && std::strchr(kReserved, c))) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string CCommonOperation::UrlDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // An escape is decoded only when two hex digits follow it. A lone or malformed "%" is
        // copied as is, while "+" becomes a space.
        if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else if (c == '+') {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

int CCommonOperation::CompareVer(const CString& versionA, const CString& versionB, wchar_t separator) {
    std::vector<int> a, b;
    // Pieces that are not numbers count as 0.
    SplitString(versionA, a, CString(separator));
    SplitString(versionB, b, CString(separator));
    // Only the parts both versions share are compared, so "1.2" and "1.2.1" compare equal and give
    // 0.
    size_t count = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < count; ++i) {
        if (a[i] > b[i]) return 1;
        if (a[i] < b[i]) return -1;
    }
    return 0;
}
