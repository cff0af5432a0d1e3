/*
 * Builds the wire texts for each script-service endpoint. CompactObject makes every request object
 * as compact JSON of string members. The public GetScriptInfo URL carries that JSON converted to
 * UTF-8 but not URL-encoded; the enterprise endpoints pass it through EnterpriseData, which
 * enciphers and then URL-encodes it. The functions hold no state.
 */
#include "scripts/service_requests.h"

#include <initializer_list>
#include <utility>

#include "scripts/http.h"
#include "common/json.h"

namespace {

// A compact object of text members in the order given.
std::string CompactObject(std::initializer_list<std::pair<const char*, std::string>> members) {
    JsonPtr object(cJSON_CreateObject());
    // A failed allocation yields an empty text, which then becomes an empty parameter or body.
    if (!object) return std::string();
    for (const auto& member : members) {
        // Every value goes in as a JSON string, even numeric ones such as the "type" of "1".
        cJSON_AddItemToObject(object.get(), member.first, cJSON_CreateString(member.second.c_str()));
    }
    return PrintCompact(object.get());
}

}  // namespace

std::string CurrentAccount() {
    return std::string();
}

std::string ScriptInfoRequestJson(const std::string& scriptId) {
    return CompactObject({{"ScriptId", scriptId}});
}

std::string RecommendScriptVersionRequestJson(const std::string& ids) {
    return CompactObject({{"ids", ids}});
}

std::string ShareScriptVersionRequestJson(const std::string& scriptIds) {
    return CompactObject({{"scriptids", scriptIds}});
}

std::string SetRecommendScriptCountRequestJson(const std::string& id) {
    // "type" is always the text "1".
    return CompactObject({{"id", id}, {"type", "1"}});
}

std::string SetShareScriptCountRequestJson(const std::string& scriptId, const std::string& phone) {
    // Only the phone is converted to UTF-8; the script id goes in as given.
    return CompactObject({{"scriptid", scriptId}, {"phone", CHttp::ToUtf8(phone)}});
}

std::string EnterpriseData(const std::string& requestJson) {
    // Enciphering comes first so that URL encoding covers every character of the cipher output.
    return CHttp::UrlEncode(CHttp::EncipherRequest(requestJson));
}

std::string ScriptInfoUrl(const std::string& base, const std::string& scriptId) {
    // The public service takes the JSON as it stands, without URL encoding.
    return base + "/api/GetScriptInfo?Data=" + CHttp::ToUtf8(ScriptInfoRequestJson(scriptId));
}

std::string RecommendScriptVersionUrl(const std::string& base, const std::string& ids) {
    return base + "/api/DES_GetRecommendScriptVersion?data=" +
           EnterpriseData(RecommendScriptVersionRequestJson(ids));
}

std::string ShareScriptVersionUrl(const std::string& base, const std::string& scriptIds) {
    return base +
           "/api/DES_GetShareScriptVersion?data=" + EnterpriseData(ShareScriptVersionRequestJson(scriptIds));
}

std::string SetRecommendScriptCountUrl(const std::string& base, const std::string& id) {
    return base +
           "/api/DES_SetRecommendScriptCount?data=" + EnterpriseData(SetRecommendScriptCountRequestJson(id));
}

std::string SetShareScriptCountUrl(const std::string& base) {
    // Nothing is appended: the data travels in the POST body from SetShareScriptCountBody.
    return base + "/api/DES_SetShareScriptCount";
}

std::string SetShareScriptCountBody(const std::string& scriptId, const std::string& phone) {
    return EnterpriseData(SetShareScriptCountRequestJson(scriptId, phone));
}

std::string GetDateTimeUrl(const std::string& base) {
    return base + "/api/DES_GetDateTime";
}
