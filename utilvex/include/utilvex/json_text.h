// JSON text conversions of utilvex over the JSON library (jsoncpp), whose classes utilvex.dll
// exports unchanged: a program that links utilvex uses Json::Value, Json::Reader and
// Json::FastWriter from the DLL. The utilvex target hands its users the JSON_DLL definition, so
// <json/json.h> declares those classes as imported; do not link the JSON library a second time.
#pragma once

#include <string>

#include <json/json.h>

#include "utilvex/cstring.h"
#include "utilvex/export.h"

// Parses the text (comments collected) into `value`: 1 on success, 0 on a parse error, a null
// text or nesting too deep for the parser.
UTILVEX_API int Char2Json(const char* text, Json::Value& value);
// The same for a wide text, converted to the ANSI code page first.
UTILVEX_API int WChar2Json(const CString& text, Json::Value& value);
// The value as compact JSON text, as Json::FastWriter forms it (ending with a line break), except
// that texts are copied byte for byte: ANSI-code-page texts stay as they are instead of being
// escaped as if they were UTF-8.
UTILVEX_API std::string Json2Char(const Json::Value& value);
// The same, read from the ANSI code page into wide text.
UTILVEX_API CString Json2WChar(const Json::Value& value);
