// The JSON text conversions, and the JSON library's classes used through utilvex.dll alone.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"
#include "utilvex/json_text.h"

#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"  // Json::Reader and Json::FastWriter
#endif

// Char2Json returns 1 on success and fills the value. Json2Char writes the fast writer's compact
// form, ending in a line break.
TEST(JsonText, Char2JsonAndJson2CharRoundTrip) {
    Json::Value value;
    ASSERT_EQ(1, Char2Json("{ \"a\" : 1, \"b\" : [true, null, 2.5], \"c\" : \"x\\ty\" }", value));
    EXPECT_EQ(1, value["a"].asInt());
    EXPECT_TRUE(value["b"][0].asBool());
    EXPECT_EQ(std::string("x\ty"), value["c"].asString());
    // Compact text as the fast writer forms it, with its closing line break.
    std::string text = Json2Char(value);
    EXPECT_EQ(std::string("{\"a\":1,\"b\":[true,null,2.5],\"c\":\"x\\ty\"}\n"), text);
    Json::Value again;
    ASSERT_EQ(1, Char2Json(text.c_str(), again));
    // Parsing the written text again gives a value equal to the first.
    EXPECT_EQ(value, again);
}

// Each document is compared against Json::FastWriter directly. The edge cases include number
// extremes, control-character escapes and nested empty containers.
TEST(JsonText, Json2CharFormsTheFastWritersTextForAsciiValues) {
    const char* documents[] = {
        "{}",
        "[]",
        "null",
        "0",
        "-12",
        "3.25",
        "1e300",
        "0.1",
        "\"x\\\"y\\u0001\"",
        "[[],{},[{}]]",
        "{\"z\":{\"y\":[1,2,{\"x\":null}]},\"a\":false,\"big\":18446744073709551615,\"neg\":-"
        "9223372036854775808}",
    };
    Json::FastWriter fast;
    for (const char* document : documents) {
        Json::Value value;
        ASSERT_EQ(1, Char2Json(document, value)) << document;
        EXPECT_EQ(fast.write(value), Json2Char(value)) << document;
    }
}

TEST(JsonText, CommentsAreAccepted) {
    Json::Value value;
    // Both line and block comments are accepted.
    EXPECT_EQ(1, Char2Json("// settings\n{ \"n\" : 2 /* two */ }", value));
    EXPECT_EQ(2, value["n"].asInt());
}

TEST(JsonText, ParseErrorsGiveZero) {
    // Each malformed text makes Char2Json return 0, as does a null pointer.
    const char* bad[] = {"{", "{\"a\":}", "[1 2]", "nul", "{\"a\" 1}", "\"open", "}"};
    for (const char* text : bad) {
        Json::Value value;
        EXPECT_EQ(0, Char2Json(text, value)) << text;
    }
    Json::Value value;
    EXPECT_EQ(0, Char2Json(nullptr, value));
    // Nesting deeper than the parser allows: an error, never an exception out of the DLL.
    std::string deep = std::string(5000, '[') + std::string(5000, ']');
    EXPECT_EQ(0, Char2Json(deep.c_str(), value));
}

TEST(JsonText, WideFormsCarryChineseTextInTheAnsiCodePage) {
    Json::Value value;
    // The wide text is converted to the ANSI code page before parsing, so string values hold GBK
    // bytes. Json2WChar converts back and writes the keys in sorted order, "n" before "name".
    ASSERT_EQ(1, WChar2Json(L"{\"name\":\"\u4e91\u624b\u673a\",\"n\":-7}", value));
    EXPECT_EQ(Hex("d4c6cad6bbfa"), value["name"].asString());  // GBK bytes (iconv)
    EXPECT_EQ(-7, value["n"].asInt());
    EXPECT_EQ(CString(L"{\"n\":-7,\"name\":\"\u4e91\u624b\u673a\"}\n"), Json2WChar(value));
    // Truncated wide input gives 0.
    EXPECT_EQ(0, WChar2Json(L"{\"name\":", value));
}

// Uses the library's Value, Reader and FastWriter classes directly, without utilvex's own
// functions.
TEST(JsonLibraryThroughTheDll, ValueReaderAndFastWriter) {
    Json::Value root(Json::objectValue);
    root["id"] = 42;
    root["list"].append("a");
    root["list"].append(Json::Value::null);
    Json::FastWriter writer;
    EXPECT_EQ(std::string("{\"id\":42,\"list\":[\"a\",null]}\n"), writer.write(root));

    Json::Reader reader;
    Json::Value parsed;
    ASSERT_TRUE(reader.parse("{\"k\":[1,2,3]}", parsed));
    EXPECT_EQ(3u, parsed["k"].size());
    EXPECT_FALSE(reader.parse("{oops", parsed));
    EXPECT_FALSE(reader.getFormattedErrorMessages().empty());

    // The library's exceptions cross into the caller as the library's own types.
    bool caught = false;
    // asInt on a string value throws Json::LogicError, and the caller must be able to catch it
    // under that type.
    try {
        Json::Value text("x");
        text.asInt();
    } catch (const Json::LogicError&) {
        caught = true;
    }
    EXPECT_TRUE(caught);
}
