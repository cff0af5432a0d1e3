/*
 * Wraps cJSON for the rest of the program: parsing into an owning JsonPtr, either of a whole text
 * or of the value at its start, printing a tree compactly or formatted into a std::string, and
 * reading object members. The printers copy cJSON's buffer and free it with cJSON_free before
 * returning. The member reads go through JsonMember, so an input that is not an object gives the
 * fallback or false.
 */
#include "common/json.h"

namespace {

bool IsJsonBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

JsonPtr ParseJson(std::string_view text) {
    // The exact length: the parser stops at the end of the view, and what it left is checked here.
    const char* end = nullptr;
    // Termination is not required here, so the parser stops at the end of the view and reports in
    // `end` where it stopped; the leftover is judged below.
    JsonPtr parsed(cJSON_ParseWithLengthOpts(text.data(), text.size(), &end, 0));
    if (!parsed || end == nullptr) return nullptr;
    const size_t used = static_cast<size_t>(end - text.data());
    if (used > text.size()) return nullptr;
    // Only blank characters may follow the value: for "{} \n" used is 2 and the rest passes, while
    // "{}x" or a zero byte after the value gives null.
    for (char c : text.substr(used)) {
        if (!IsJsonBlank(c)) return nullptr;
    }
    return parsed;
}

JsonPtr ParseJsonStart(const char* text) {
    return JsonPtr(text != nullptr ? cJSON_Parse(text) : nullptr);
}

std::string PrintCompact(const cJSON* item) {
    if (item == nullptr) return std::string();
    char* printed = cJSON_PrintUnformatted(item);
    if (printed == nullptr) return std::string();
    std::string text(printed);
    cJSON_free(printed);
    return text;
}

std::string PrintFormatted(const cJSON* item) {
    if (item == nullptr) return std::string();
    char* printed = cJSON_Print(item);
    if (printed == nullptr) return std::string();
    std::string text(printed);
    cJSON_free(printed);
    return text;
}

std::string PrintCompactAndDelete(cJSON* item) {
    JsonPtr owned(item);
    return PrintCompact(owned.get());
}

const cJSON* JsonMember(const cJSON* object, const char* name) {
    if (!cJSON_IsObject(object)) return nullptr;
    return cJSON_GetObjectItem(object, name);
}

std::string JsonText(const cJSON* object, const char* name, const std::string& fallback) {
    std::string text;
    // `text` is filled only when the member is a string with text, so a missing member, a
    // non-string member or a null text returns the fallback.
    return JsonTextIfPresent(object, name, text) ? text : fallback;
}

bool JsonTextIfPresent(const cJSON* object, const char* name, std::string& text) {
    const cJSON* member = JsonMember(object, name);
    if (!cJSON_IsString(member) || member->valuestring == nullptr) return false;
    text = member->valuestring;
    return true;
}
