// The lexical layer of a script's settings description (the ".uip" text a package carries): keys,
// blocks and property pairs. The text is bytes of the process's ANSI code page; every scan steps
// over a double-byte character as a whole, so a trail byte that equals "{", "}", "]" or "\" is
// never taken for punctuation.
//
//   block:     key:{ body }           (braces nest; text between the colon and "{" is ignored)
//   property:  key:value              value: "quoted" | [bracketed] | plain up to the next comma
//                                     outside quotation marks
//
// Nothing here fails: malformed text ends a scan or yields fewer pairs.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ui_description {

// The key of a block or property with blanks, tabs, carriage returns, line feeds, quotation
// marks, commas, "]" and "}" removed; double-byte characters are kept whole.
std::string CleanKey(std::string_view raw);

struct Block {
    std::string key;        // cleaned
    std::string_view body;  // the text between the braces, inside the scanned text
};

// Reads the block that starts at `*position` of `text` and moves `*position` past its "}".
// A block whose key is "注释" (a comment) is passed over up to the next comma after its colon.
// False, with `*position` unspecified, when the scan ends: no colon, an empty key, no "{" or no
// matching "}".
bool NextBlock(std::string_view text, size_t* position, Block* block);

struct Property {
    std::string key;    // cleaned
    std::string value;  // quotation marks or brackets around it dropped, tabs and line feeds removed
};
// Pairs in the order their keys first appear; a later pair with the same key replaces the value.
using Properties = std::vector<Property>;

// The key:value pairs of a control's body. Pairs with an empty key are dropped.
Properties ParseProperties(std::string_view body);

// The value of `key`, or nullptr when the pairs have none.
const std::string* FindProperty(const Properties& properties, std::string_view key);

// The text strictly between the first "{" and the last "}" of a whole description; empty when
// there is no such pair.
std::string_view InnerText(std::string_view whole);

// Position of the first byte `wanted` (ASCII) at or after `from`, stepping over double-byte
// characters; npos when there is none.
size_t FindByte(std::string_view text, size_t from, char wanted);

// The leading decimal number of a value as the editor applies it: blanks, an optional sign and
// digits; 0 when there are no digits; clamped to the range of int.
int DecimalValue(std::string_view value);

// ---- Writing pairs ---------------------------------------------------------------------------
// key:"value",\n  (the value as it stands)
void AppendQuotedPair(std::string* out, std::string_view key, std::string_view value);
// key:value,\n  A value that would not read back unchanged this way (it begins with a quotation
// mark or "[", or holds a comma outside quotation marks) is written in quotation marks instead.
void AppendPlainPair(std::string* out, std::string_view key, std::string_view value);
// key:[value]\n  (no comma: the item list of a drop-down)
void AppendBracketPair(std::string* out, std::string_view key, std::string_view value);

}  // namespace ui_description
