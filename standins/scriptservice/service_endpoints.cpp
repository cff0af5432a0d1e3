/*
 * Builds the script service's answer to each /api/ endpoint from the parsed fixture object and a
 * request's plaintext, before any fault is applied. It also provides the tree rewrite used by the
 * "numbers" fault. AnswerEndpoint parses the plaintext, reads the id list that belongs to the
 * endpoint, and filters the matching fixture list by that id set. It wraps deep copies of the
 * matches in a "Code"/"Data" object; only the service time comes back as plain text instead. The
 * fixture tree is only read, so the caller keeps it, and the answer owns its content.
 */
#include "service_endpoints.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <set>

namespace scriptservice {

namespace {

// The names IsKnownEndpoint accepts; whether one is enterprise is decided by its "DES_" prefix
// alone.
const char* const kEndpoints[] = {"GetScriptInfo", "DES_GetRecommendScriptVersion", "DES_GetShareScriptVersion",
                                  "DES_SetRecommendScriptCount", "DES_SetShareScriptCount", "DES_GetDateTime"};

// "1, 2,3" -> {"1", "2", "3"}; empty pieces dropped.
std::set<std::string> IdSet(const std::string& list) {
    std::set<std::string> ids;
    size_t start = 0;
    // The `<=` takes the piece after the last comma too: "1,,2," gives "1", "", "2", "" and the
    // empty ones are dropped, so an empty list yields an empty set.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string id = list.substr(start, end - start);
        while (!id.empty() && id.front() == ' ') id.erase(0, 1);
        while (!id.empty() && id.back() == ' ') id.pop_back();
        if (!id.empty()) ids.insert(id);
        start = end + 1;
    }
    return ids;
}

// Copies of the object elements of fixture list `list` whose member `idMember` is one of `ids`.
cJSON* Matching(const cJSON* fixtures, const char* list, const char* idMember, const std::set<std::string>& ids) {
    // Always returns a new array owned by the caller, empty when the fixture list is absent or not
    // an array; non-object elements and those without id text are skipped.
    cJSON* matches = cJSON_CreateArray();
    const cJSON* array = JsonMember(fixtures, list);
    if (!cJSON_IsArray(array)) return matches;
    for (const cJSON* element = array->child; element; element = element->next) {
        std::string id;
        if (cJSON_IsObject(element) && JsonTextIfPresent(element, idMember, id) && ids.count(id))
            cJSON_AddItemToArray(matches, cJSON_Duplicate(element, 1));
    }
    return matches;
}

JsonPtr CodeOnly(int code) {
    JsonPtr object(cJSON_CreateObject());
    cJSON_AddNumberToObject(object.get(), "Code", code);
    return object;
}

// UTC, not local time: "YYYY-MM-DD hh:mm:ss" is 19 characters and fits the 32-byte buffer.
std::string CurrentTimeText() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    char text[32];
    snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond);
    return text;
}

}  // namespace

bool IsKnownEndpoint(const std::string& name) {
    for (const char* known : kEndpoints)
        if (name == known) return true;
    return false;
}

bool IsEnterpriseEndpoint(const std::string& name) {
    // A name shorter than four characters, such as "DES", compares unequal and counts as public.
    return name.compare(0, 4, "DES_") == 0;
}

EndpointAnswer AnswerEndpoint(const std::string& endpoint, const std::string& requestPlaintext,
                              const cJSON* fixtures) {
    EndpointAnswer answer;
    answer.enterprise = IsEnterpriseEndpoint(endpoint);
    const JsonPtr request = ParseJson(requestPlaintext);
    if (endpoint == "GetScriptInfo") {
        const std::set<std::string> ids = IdSet(JsonText(request.get(), "ScriptId"));
        // Only a request naming exactly one id is looked up; "1,2" passes an empty set and gets
        // the not-found answer with Code 0.
        cJSON* matches = Matching(fixtures, "scripts", "Id", ids.size() == 1 ? ids : std::set<std::string>());
        answer.content.reset(cJSON_CreateObject());
        const bool found = matches->child != nullptr;
        cJSON_AddNumberToObject(answer.content.get(), "Code", found ? 1 : 0);
        cJSON_AddStringToObject(answer.content.get(), "Msg", found ? "" : "no such script");
        // An unknown script: a "Data" object without members, as for a withdrawn one.
        cJSON_AddItemToObject(answer.content.get(), "Data",
                              found ? cJSON_DetachItemFromArray(matches, 0) : cJSON_CreateObject());
        cJSON_Delete(matches);
    } else if (endpoint == "DES_GetRecommendScriptVersion") {
        answer.content = CodeOnly(1);
        cJSON_AddItemToObject(answer.content.get(), "Data",
                              Matching(fixtures, "recommend", "Id", IdSet(JsonText(request.get(), "ids"))));
    } else if (endpoint == "DES_GetShareScriptVersion") {
        cJSON* matches = Matching(fixtures, "market", "ScriptId", IdSet(JsonText(request.get(), "scriptids")));
        answer.content = CodeOnly(1);
        // "Count" is the number of matches as text, e.g. two matches give "2"; the "count" fault
        // replaces this text.
        cJSON_AddStringToObject(answer.content.get(), "Count", std::to_string(cJSON_GetArraySize(matches)).c_str());
        cJSON_AddItemToObject(answer.content.get(), "Data", matches);
    } else if (endpoint == "DES_GetDateTime") {
        // The fixture's "datetime" text when present, otherwise the current UTC time; the caller
        // enciphers this plain text.
        answer.plainText = JsonText(fixtures, "datetime", CurrentTimeText());
    } else {  // the two download counters
        answer.content = CodeOnly(1);
    }
    return answer;
}

// Walks each sibling in a loop and recurses into children, so only strings change and member names
// stay; "12" becomes 12, while "", "12a" and " 12 " all become 0.
void TextsToNumbers(cJSON* item) {
    for (; item; item = item->next) {
        if (cJSON_IsString(item)) {
            const char* text = item->valuestring ? item->valuestring : "";
            char* end = nullptr;
            double value = strtod(text, &end);
            if (*text == '\0' || *end != '\0') value = 0;
            cJSON_free(item->valuestring);
            item->valuestring = nullptr;
            // The kept cJSON_StringIsConst bit refers to the member name, not the freed value, so
            // cJSON_Delete still treats the name correctly.
            item->type = cJSON_Number | (item->type & cJSON_StringIsConst);
            cJSON_SetNumberHelper(item, value);
        } else {
            TextsToNumbers(item->child);
        }
    }
}

}  // namespace scriptservice
