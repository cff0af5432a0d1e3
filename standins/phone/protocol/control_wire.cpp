/*
 * Frames the control channel as newline-ended text lines and turns binary payloads into text with
 * base64 or hexadecimal. LineReader keeps any bytes received past a line's end in buffer_. Every
 * line of one socket must therefore come through the same reader, one call at a time. SendLine
 * writes the matching framing, and each decoder clears its output before filling it.
 */
#include "control_wire.h"

#include "net_io.h"

namespace standin {

// Returns the first complete line in buffer_ and receives more only when none is there. Bytes
// after that line's '\n' stay buffered for the next call. scanned_ marks how far buffer_ has
// already been searched, so each pass looks only at newly received bytes.
LineReader::Result LineReader::ReadLine(std::string* line) {
    for (;;) {
        size_t end = buffer_.find('\n', scanned_);
        if (end != std::string::npos) {
            line->assign(buffer_, 0, end);
            if (!line->empty() && line->back() == '\r') line->pop_back();
            buffer_.erase(0, end + 1);
            scanned_ = 0;
            return Result::Line;
        }
        // The length limit is checked before each receive, so buffer_ can pass maxLine_ by up to
        // one chunk before TooLong is reported.
        scanned_ = buffer_.size();
        if (buffer_.size() > maxLine_) return Result::TooLong;
        char chunk[16384];
        int n = recv(s_, chunk, sizeof(chunk), 0);
        // A close or receive error ends reading, and any partial line stays unreturned in buffer_.
        if (n <= 0) return Result::Closed;
        buffer_.append(chunk, static_cast<size_t>(n));
    }
}

// The newline is appended to a copy so the whole line goes out in one SendAll call. Text that
// itself holds '\n' would arrive as several lines.
bool SendLine(SOCKET s, const std::string& text) {
    std::string line = text;
    line += '\n';
    return SendAll(s, line.data(), line.size());
}

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

// Packs each 3 bytes into 24 bits and emits four 6-bit symbols; a tail of 1 or 2 bytes gets "=="
// or "=". For "Ma", v is 0x4D6100, which gives "TWE=".
std::string Base64Encode(const std::string& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data());
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i + 1 == bytes.size()) {
        unsigned v = p[i] << 16;
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        unsigned v = (p[i] << 16) | (p[i + 1] << 8);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

bool Base64Decode(const std::string& text, std::string* bytes) {
    bytes->clear();
    size_t length = text.size();
    while (length > 0 && text[length - 1] == '=') --length;
    // Trailing '=' are dropped first, and more than two of them is an error. A length with length
    // % 4 == 1 leaves one symbol carrying only 6 bits, too few for a byte.
    if (text.size() - length > 2 || length % 4 == 1) return false;
    bytes->reserve(length * 3 / 4);
    unsigned accumulator = 0;
    int bits = 0;
    for (size_t i = 0; i < length; ++i) {
        int v = Base64Value(text[i]);
        if (v < 0) return false;
        accumulator = (accumulator << 6) | static_cast<unsigned>(v);
        bits += 6;
        // Each whole byte is taken from the top of the collected bits. Leftover bits below a byte
        // are dropped: the 18 bits of "TWE" give two bytes.
        if (bits >= 8) {
            bits -= 8;
            *bytes += static_cast<char>((accumulator >> bits) & 0xFF);
        }
    }
    return true;
}

std::string HexEncode(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool HexDecode(const std::string& text, std::string* bytes) {
    bytes->clear();
    // On a bad character, *bytes keeps the bytes decoded before the failing pair.
    if (text.size() % 2) return false;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = value(text[i]), lo = value(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        *bytes += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

}  // namespace standin
