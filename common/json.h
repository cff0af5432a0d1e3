// The program's one JSON module, on cJSON: the owner of parsed and built trees, parsing, compact
// printing and the member reads the program's readers share. Member names are found without
// regard to case, as cJSON does it.
#pragma once

#include <cjson/cJSON.h>

#include <memory>
#include <string>
#include <string_view>

struct JsonDeleter {
    void operator()(cJSON* item) const { cJSON_Delete(item); }
};
// Owns a parsed or built tree and deletes it when it goes.
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

// The whole text as one JSON value, white space (blank, tab, CR, LF) around it allowed; null for
// anything else, a text with more after the value (a zero byte included) as well.
JsonPtr ParseJson(std::string_view text);
// The JSON value at the start of a zero-terminated text; what follows the value is not looked
// at. Null for a null text and for a text that does not begin with a value.
JsonPtr ParseJsonStart(const char* text);

// The item printed without white space; empty when it is null or cannot be printed.
std::string PrintCompact(const cJSON* item);
// The item printed by the formatted printer (members on lines of their own, indented with tabs),
// as the store files keep it; empty when it is null or cannot be printed.
std::string PrintFormatted(const cJSON* item);
// The same as PrintCompact, then deletes the tree (for texts built from a fresh cJSON_CreateObject).
std::string PrintCompactAndDelete(cJSON* item);

// The member `name` of an object; null when `object` is no object or has no such member.
const cJSON* JsonMember(const cJSON* object, const char* name);
// The member's text when it is a string; `fallback` otherwise.
std::string JsonText(const cJSON* object, const char* name, const std::string& fallback = std::string());
// True, and the text in `text`, when the member exists and is a string.
bool JsonTextIfPresent(const cJSON* object, const char* name, std::string& text);
