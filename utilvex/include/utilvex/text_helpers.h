// Free text, path, time and conversion helpers of utilvex.
//
// Texts: CString is UTF-16; narrow texts are bytes of the system ANSI code page (GBK on the
// target systems) unless a function says UTF-8. Nothing here throws.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "utilvex/cstring.h"
#include "utilvex/export.h"

// ---- Paths ----------------------------------------------------------------------------------
// Folder of the host executable with its trailing backslash, asked anew on every call.
UTILVEX_API CString GetExeFileDirectory();
// The path up to and including its last backslash, else its last slash; empty when neither.
UTILVEX_API CString GetFileDir(const CString& path);

// ---- Splitting ------------------------------------------------------------------------------
// Like CCommonOperation::SplitString, except that an empty text leaves the list untouched.
UTILVEX_API void SplitString(const CString& text, std::vector<CString>& pieces, wchar_t separator);
UTILVEX_API void SplitString(const CString& text, std::vector<int>& numbers, wchar_t separator);

// ---- Numbers and times ----------------------------------------------------------------------
// `count` characters of "0123456789ABCDEF"; reseeds with the current time (calls within the
// same second repeat their result).
UTILVEX_API CString GenerateRandomNumber(int count);
// Parses a date and time the way the user's locale writes them; seconds since 1970 of that
// local time, 0 for unparsable text and years before 1900.
UTILVEX_API __int64 GetTimeFromString(const CString& text);
// Modifier set of a hot-key control (shift 1, control 2, alt 4, extended 8) to that of hot-key
// registration (alt 1, control 2, shift 4).
UTILVEX_API int ChangeModifiers(WORD modifiers);

// ---- UTF-8 and addresses --------------------------------------------------------------------
// Decodes one UTF-8 sequence of 1 to 6 bytes at text[*position] and advances the position; an
// invalid lead byte, or a sequence cut short by the terminating zero, gives '?' (63) and
// advances by one.
UTILVEX_API unsigned int utf8_decode(const char* text, int* position);
// "%XX" and "+" decoded, then the bytes are read as UTF-8 and returned in the ANSI code page.
UTILVEX_API std::string UrlDecode(const std::string& text);

// ---- Conversions ----------------------------------------------------------------------------
// ANSI bytes to a new zero-terminated UTF-16 buffer (free it with delete[]); returns the number
// of characters, 0 (and a null buffer) on failure or empty input.
UTILVEX_API int AnsiToUnicode(const char* text, int length, wchar_t** out);
// UTF-16 characters to a new zero-terminated ANSI buffer (free it with delete[]); returns the
// number of bytes, 0 (and a null buffer) on failure or empty input. `length` counts characters.
UTILVEX_API int UnicodeToAnsi(const wchar_t* text, int length, char** out);
// Whole-text conversions; each stops at the first zero character.
UTILVEX_API std::wstring ANSIToUnicode(const std::string& text);
UTILVEX_API std::string UnicodeToANSI(const std::wstring& text);
UTILVEX_API std::wstring UTF8ToUnicode(const std::string& text);
UTILVEX_API std::string UnicodeToUTF8(const std::wstring& text);
UTILVEX_API CStringA WChar2Char(const CStringW& text);
UTILVEX_API CStringW Char2WChar(const CStringA& text);
// UTF-8 bytes to wide text.
UTILVEX_API CString ConvertUtf8ToGBK(const char* text, int length);

// Length of the longest common run of bytes of a and b; -1 when a text is null, 0 when none.
// `*run` (when `run` is not null) is set to the start of that run inside `a`, or null: it is a
// pointer into the caller's text, nothing to free.
UTILVEX_API int STR_LCS(const char* a, int lengthA, const char* b, int lengthB, const char** run);
