// The CString forms of the text digests: conversions around the plain-typed functions.
#include "codecs/file_digest.h"

#include "codecs/file_hashing.h"
#include "codecs/md5.h"

namespace {

CString WidenHex(const std::string& hex) {
    return CString(hex.c_str());
}

}  // namespace

CString MD5String(const CString& text) {
    const CStringA ansi(text);  // through the ANSI code page, as the callers' systems store text
    return WidenHex(MD5(ansi.GetString(), static_cast<size_t>(ansi.GetLength())).toString());
}

CString GetFileMd5Value(const CString& filePath) {
    return WidenHex(FileMd5Hex(filePath.GetString()));
}

CString GetFileKeyValue(const CString& filePath, const CString& key) {
    return WidenHex(
        FileKeyValueHex(filePath.GetString(), key.GetString(), static_cast<size_t>(key.GetLength())));
}
