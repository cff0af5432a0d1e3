// Digests of files named by wide (UTF-16) paths, as lower-case hexadecimal text. These are the
// plain-typed forms behind GetFileMd5Value and GetFileKeyValue.
#pragma once

#include <cstddef>
#include <string>

// MD5 of the file's bytes as 32 lower-case hexadecimal digits; empty when the path is null,
// does not exist, or cannot be opened or read as a file (a folder, for instance).
std::string FileMd5Hex(const wchar_t* path);

// The keyed fingerprint (file_key.h) of the file's bytes; empty when the path does not exist,
// the key is empty, or the file cannot be opened or read.
std::string FileKeyValueHex(const wchar_t* path, const wchar_t* key, size_t keyLength);
