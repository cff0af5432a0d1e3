#include "scripts/json_holder.h"

JsonPtr ParseJson(const std::string& text) {
    // c_str() is followed by a zero byte, which the length includes so that the parser can see
    // the end of the text as its terminator.
    const char* end = nullptr;
    JsonPtr parsed(cJSON_ParseWithLengthOpts(text.c_str(), text.size() + 1, &end, 0));
    if (!parsed || !end) return nullptr;
    // Anything after the value but white space (a second value, a zero byte and more text) makes
    // the whole answer invalid.
    for (const char* p = end; p < text.c_str() + text.size(); ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return nullptr;
    }
    return parsed;
}

std::string PrintCompact(const cJSON* item) {
    if (!item) return std::string();
    char* printed = cJSON_PrintUnformatted(item);
    if (!printed) return std::string();
    std::string text(printed);
    cJSON_free(printed);
    return text;
}

const cJSON* JsonMember(const cJSON* object, const char* name) {
    if (!cJSON_IsObject(object)) return nullptr;
    return cJSON_GetObjectItem(object, name);  // cJSON compares member names without case
}

std::string JsonText(const cJSON* object, const char* name, const std::string& fallback) {
    std::string text;
    return JsonTextIfPresent(object, name, text) ? text : fallback;
}

bool JsonTextIfPresent(const cJSON* object, const char* name, std::string& text) {
    const cJSON* member = JsonMember(object, name);
    if (!cJSON_IsString(member) || !member->valuestring) return false;
    text = member->valuestring;
    return true;
}
