// The lexical layer of settings descriptions: keys, blocks, property pairs, pair writing.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "scripts/ui_description_scan.h"
#include "tests/scripts/ui_test_text.h"

namespace ui_description {
namespace {

using ui_test::G;

// Characters whose second GBK byte is ASCII punctuation: 乚 81 5D ("]"), 亇 81 7D ("}"),
// 亄 81 7B ("{"), 乗 81 5C ("\").
const std::string kTrailBracket = "\x81\x5D";
const std::string kTrailCloseBrace = "\x81\x7D";
const std::string kTrailOpenBrace = "\x81\x7B";

TEST(UiScan, TestTextsAreGbk) {
    // Anchors of the converter the tests use, against bytes from the GBK table.
    EXPECT_EQ(G(L"界面"), "\xBD\xE7\xC3\xE6");
    EXPECT_EQ(G(L"注释"), "\xD7\xA2\xCA\xCD");
    EXPECT_EQ(G(L"乚亇亄"), kTrailBracket + kTrailCloseBrace + kTrailOpenBrace);
    EXPECT_EQ(GetACP(), 936u) << "the tests run in code page 936";
}

TEST(UiScan, CleanKeyTable) {
    struct Case {
        std::string raw, cleaned;
    } cases[] = {
        {"name", "name"},
        {" \t\r\n\"na,me\"]}", "name"},
        {",\n" + G(L"名称"), G(L"名称")},
        {"a{b[c:d", "a{b[c:d"},                            // only the listed bytes go
        {" " + kTrailBracket + "]", kTrailBracket},          // a trail byte "]" stays with its lead
        {kTrailCloseBrace + "}}", kTrailCloseBrace},
        {"", ""},
        {"ab\x81", "ab\x81"},                                // a lone lead byte at the end stays
        {"\x81 ", "\x81 "},                                  // a lead byte takes the next byte along
    };
    for (const Case& c : cases) EXPECT_EQ(CleanKey(c.raw), c.cleaned) << c.raw;
}

// Every block of a text, as "key=body" strings.
std::vector<std::string> Blocks(const std::string& text) {
    std::vector<std::string> out;
    size_t position = 0;
    Block block;
    while (NextBlock(text, &position, &block)) out.push_back(block.key + "=" + std::string(block.body));
    return out;
}

TEST(UiScan, NextBlockTable) {
    const std::string comment = G(L"注释");
    struct Case {
        std::string text;
        std::vector<std::string> blocks;
    } cases[] = {
        {"a:{x},\nb:{y}", {"a=x", "b=y"}},
        {"\n a :junk{ x:{1}, y:{2} }", {"a= x:{1}, y:{2} "}},              // nested braces counted
        {comment + ":\"say, hi\",b:{y}", {"hib=y"}},                        // up to the first comma
        {comment + ":\"note\",\nb:{y}", {"b=y"}},
        {comment + ":\"no comma\" b:{y}", {}},                               // no comma: the end
        {"a:{x},:{y},c:{z}", {"a=x"}},                                      // empty key ends the scan
        {"a:{x},b:no brace", {"a=x"}},
        {"a:{x},b:{unclosed", {"a=x"}},
        {"a:{" + kTrailCloseBrace + "}", {"a=" + kTrailCloseBrace}},       // trail "}" is no brace
        {"a:" + kTrailOpenBrace + "{x}", {"a=x"}},                          // trail "{" is no brace
        {"no colon at all", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Blocks(c.text), c.blocks) << c.text;
}

std::vector<std::string> Pairs(const std::string& body) {
    std::vector<std::string> out;
    for (const Property& property : ParseProperties(body)) out.push_back(property.key + "=" + property.value);
    return out;
}

TEST(UiScan, ParsePropertiesTable) {
    struct Case {
        std::string body;
        std::vector<std::string> pairs;
    } cases[] = {
        {"a:\"x, y\",\nb:2,", {"a=x, y", "b=2"}},                            // quoted: commas inside
        {"a:[\"A\",\"B\"],\nb:1", {"a=\"A\",\"B\"", "b=1"}},                  // bracketed
        {"a: two  words ,b:1", {"a= two  words ", "b=1"}},                  // blanks kept
        {"a:x\ty\nz,b:\"p\tq\nr\"", {"a=xyz", "b=pqr"}},                    // tabs, line feeds removed
        {"a:x\r,b:1", {"a=x\r", "b=1"}},                                    // carriage returns stay
        {"a:1,b:2,a:3", {"a=3", "b=2"}},                                    // later key wins in place
        {"a:p\"q,r\"s,b:1", {"a=p\"q,r\"s", "b=1"}},                        // comma inside quotes
        {"a:\"unclosed, b:1", {"a=unclosed, b:1"}},
        {"a:[1,2", {"a=1,2"}},
        {"a:\"\",b:", {"a=", "b="}},
        {":x,b:1", {"b=1"}},                                                // empty key dropped
        {"\"a\" :1", {"a=1"}},
        {"a:[" + kTrailBracket + "],b:1", {"a=" + kTrailBracket, "b=1"}},  // trail "]" stays inside
        {"a:1", {"a=1"}},
        {"no pairs", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Pairs(c.body), c.pairs) << c.body;
}

TEST(UiScan, InnerTextIsBetweenFirstOpenAndLastCloseBrace) {
    EXPECT_EQ(InnerText("head{a:{x}}tail}end"), "a:{x}}tail");
    EXPECT_EQ(InnerText("{}"), "");
    EXPECT_EQ(InnerText("no braces"), "");
    EXPECT_EQ(InnerText("} only {"), "");
    EXPECT_EQ(InnerText(kTrailOpenBrace + "{a}" + kTrailCloseBrace), "a");
}

TEST(UiScan, DecimalValueTable) {
    struct Case {
        std::string text;
        int value;
    } cases[] = {{"1", 1}, {" 12x", 12}, {"-3", -3}, {"+4", 4}, {"", 0}, {"abc", 0},
                 {"99999999999999", 2147483647}, {"-99999999999999", -2147483647 - 1}};
    for (const Case& c : cases) EXPECT_EQ(DecimalValue(c.text), c.value) << c.text;
}

TEST(UiScan, PairWritersReadBack) {
    std::string out;
    AppendQuotedPair(&out, "k", "v w");
    AppendPlainPair(&out, "p", "12");
    AppendPlainPair(&out, "c", "a,b");      // would be cut at the comma: quoted instead
    AppendPlainPair(&out, "q", "p\"q,r\"s");  // the comma is inside quotation marks: plain reads back
    AppendPlainPair(&out, "s", "[x");       // would read as a list: quoted
    AppendBracketPair(&out, "l", "\"A\",\"B\"");
    EXPECT_EQ(out, "k:\"v w\",\np:12,\nc:\"a,b\",\nq:p\"q,r\"s,\ns:\"[x\",\nl:[\"A\",\"B\"]\n");
    EXPECT_EQ(Pairs(out), (std::vector<std::string>{"k=v w", "p=12", "c=a,b", "q=p\"q,r\"s", "s=[x",
                                                    "l=\"A\",\"B\""}));
}

}  // namespace
}  // namespace ui_description
