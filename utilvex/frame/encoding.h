// Code page conversions used across the library (inside utilvex only). Whole texts: an embedded
// zero is converted like any other character; unmapped characters become the code page's
// default character.
#pragma once

#include <windows.h>

#include <string>

std::wstring BytesToWide(const char* bytes, size_t length, UINT codePage);
std::string WideToBytes(const wchar_t* text, size_t length, UINT codePage);
