// Ownership of parsed cJSON trees, and the member reads the service answers need.
#pragma once

#include <cjson/cJSON.h>

#include <memory>
#include <string>

struct CJsonDeleter {
    void operator()(cJSON* item) const { cJSON_Delete(item); }
};
// A parsed tree; deletes it when it goes out of scope.
using JsonPtr = std::unique_ptr<cJSON, CJsonDeleter>;

// Parses `text` (its exact length, so a text holding a zero byte does not parse past it).
JsonPtr ParseJson(const std::string& text);
// Compact print of `item`; empty when it cannot be printed.
std::string PrintCompact(const cJSON* item);

// The member `name` of the object, found without regard to case; nullptr when absent.
const cJSON* JsonMember(const cJSON* object, const char* name);
// The member's text when it is a string; `fallback` otherwise.
std::string JsonText(const cJSON* object, const char* name, const std::string& fallback = std::string());
// True and the text when the member exists and is a string.
bool JsonTextIfPresent(const cJSON* object, const char* name, std::string& text);
