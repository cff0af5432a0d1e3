// JSON text conversions over the JSON library.
#include "utilvex/json_text.h"

#include <cstring>

#include "frame/encoding.h"

// The classic Reader and FastWriter are the interface this library has always offered; the JSON
// library marks them deprecated in favour of its builder classes.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#elif defined(_MSC_VER)
#pragma warning(disable : 4996)
#endif

int Char2Json(const char* text, Json::Value& value) {
    if (!text) return 0;
    // The parser throws on input nested deeper than its stack limit; nothing may leave the DLL.
    try {
        Json::Reader reader;
        return reader.parse(std::string(text), value, true) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int WChar2Json(const CString& text, Json::Value& value) {
    std::string ansi = WideToBytes(text.GetString(), text.GetLength(), CP_ACP);
    return Char2Json(ansi.c_str(), value);
}

std::string Json2Char(const Json::Value& value) {
    // The compact text of the fast writer, with one difference: texts are copied byte for byte.
    // This JSON library's fast writer reads every text as UTF-8 and escapes what it finds, which
    // turns the ANSI-code-page (GBK) texts of this library's callers into \u escapes of wrong
    // characters; earlier versions of the library copied them unchanged, as callers expect.
    try {
        Json::StreamWriterBuilder builder;
        builder["indentation"] = "";
        builder["commentStyle"] = "None";
        builder["emitUTF8"] = true;
        return Json::writeString(builder, value) + "\n";  // the fast writer's closing line break
    } catch (...) {
        return std::string();
    }
}

CString Json2WChar(const Json::Value& value) {
    std::string text = Json2Char(value);
    return CString(BytesToWide(text.data(), text.size(), CP_ACP));
}
