/*
 * Prints cJSON trees without white space into a std::string, copying the library's buffer and
 * releasing it with cJSON_free; PrintCompactAndDelete also deletes the tree it printed.
 */
#include "common/json_print.h"

#include <cjson/cJSON.h>

std::string PrintCompact(const cJSON* item) {
    if (item == nullptr) return std::string();
    char* printed = cJSON_PrintUnformatted(item);
    if (printed == nullptr) return std::string();
    std::string text(printed);
    cJSON_free(printed);
    return text;
}

std::string PrintCompactAndDelete(cJSON* item) {
    std::string text = PrintCompact(item);
    cJSON_Delete(item);
    return text;
}
