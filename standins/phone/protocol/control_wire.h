// Wire format of the phone's control channel and of its test command port: lines of UTF-8 text
// ended by "\n" (a "\r" before it is dropped). On the control channel every line is one JSON
// object:
//   library -> phone   {"fn": function name, "text": the call's argument text}
//                      {"fn": "SetMicInput", "hex": argument bytes as hexadecimal}
//   phone -> library   {"ev": event name, "text": the text the library hands to its callback}
//                      {"ev": "screenshot" | "preview", "png": base64 PNG, "nOrderID": n}
// Events: "conn", "resolution", "err", "close", "copy", "cut", "inputstate", "shell", "pip",
// "scanlocal", "screenshot", "preview".
#pragma once

#include <winsock2.h>

#include <string>

namespace standin {

constexpr size_t kControlMaxLine = 32u << 20;

// Buffered line reader over a blocking socket.
class LineReader {
public:
    enum class Result { Line, Closed, TooLong };
    explicit LineReader(SOCKET s, size_t maxLine = kControlMaxLine) : s_(s), maxLine_(maxLine) {}
    Result ReadLine(std::string* line);

private:
    SOCKET s_;
    size_t maxLine_;
    std::string buffer_;
    size_t scanned_ = 0;
};

// Sends text + "\n" in one piece.
bool SendLine(SOCKET s, const std::string& text);

std::string Base64Encode(const std::string& bytes);
// False on characters outside the alphabet or a bad length; padding is optional.
bool Base64Decode(const std::string& text, std::string* bytes);

std::string HexEncode(const std::string& bytes);
bool HexDecode(const std::string& text, std::string* bytes);

}  // namespace standin
