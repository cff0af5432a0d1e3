// The program's one place for code-page conversions between the system ANSI code page (GBK on
// the target systems), UTF-8 and UTF-16. It sits at the bottom of the program, beside the toolkit
// that draws with it, so that every folder can use it.
//
// Lengths are explicit: zero bytes inside a text survive. Bytes that do not decode become the
// code page's replacement characters. An empty text gives an empty text.
#pragma once

#include <string>
#include <string_view>

namespace code_page {

// `text` in code page `codePage` (CP_ACP, CP_UTF8, 936, ...) to UTF-16, and back.
std::wstring ToWide(std::string_view text, unsigned codePage);
std::string FromWide(std::wstring_view wide, unsigned codePage);

std::wstring AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::wstring_view wide);
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);
std::string AnsiToUtf8(std::string_view ansi);
// Pure ASCII comes back unchanged without a conversion.
std::string Utf8ToAnsi(std::string_view utf8);

// True when `byte` opens a double-byte character in the process's ANSI code page (a lead byte of
// GBK under code page 936). Scanners of ANSI text step over such a byte and the one after it, so
// that a trail byte that looks like ASCII punctuation ("\\", "]", "{", "}") is never taken for it.
bool IsAnsiLeadByte(unsigned char byte);

}  // namespace code_page
