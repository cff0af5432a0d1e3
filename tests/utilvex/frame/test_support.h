// Small helpers shared by the utilvex frame tests.
#pragma once

#include <windows.h>

#include <string>

// The whole file as bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::wstring& path);
bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);
// A fresh folder under the working directory (a scratch folder of this test run), with a
// trailing backslash.
std::wstring MakeScratchFolder(const std::wstring& name);
// Folder of this test executable with a trailing backslash.
std::wstring TestExeDirectory();
// Bytes given as hexadecimal digits ("d4c6...").
std::string Hex(const char* digits);
// UTF-16 text from UTF-8 bytes and ANSI bytes from UTF-16, through the system, for comparisons.
std::wstring FromCodePage(const std::string& bytes, UINT codePage);
std::string ToCodePage(const std::wstring& text, UINT codePage);

#include <ostream>

#include "utilvex/cstring.h"

// Readable failure messages for the library's string class.
void PrintTo(const CStringW& text, std::ostream* os);
void PrintTo(const CStringA& text, std::ostream* os);
