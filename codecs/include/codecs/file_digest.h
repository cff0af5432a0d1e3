// The text digests of utilvex's interface, over its wide CString.
#pragma once

#include "codecs/codecs_api.h"
#include "utilvex/cstring.h"

// MD5 of the text's bytes in the system ANSI code page (no terminating zero), as 32 lower-case
// hexadecimal digits.
CODECS_API CString MD5String(const CString& text);

// MD5 of the file's bytes as 32 lower-case hexadecimal digits; empty when the file does not
// exist or cannot be read.
CODECS_API CString GetFileMd5Value(const CString& filePath);

// The keyed 16-byte fingerprint of the file (codecs/file_key.h) under the key's UTF-16 code
// units, as 32 lower-case hexadecimal digits; empty when the file does not exist or cannot be
// read, or the key is empty.
CODECS_API CString GetFileKeyValue(const CString& filePath, const CString& key);
