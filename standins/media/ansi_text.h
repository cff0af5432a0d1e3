// Conversions between the host's ANSI code page and UTF-8 (the phone's wire text).
#pragma once

#include <string>

namespace media {

std::string AnsiToUtf8(const std::string& ansi);
std::string Utf8ToAnsi(const std::string& utf8);
std::wstring AnsiToWide(const std::string& ansi);
std::string WideToAnsi(const std::wstring& wide);

}  // namespace media
