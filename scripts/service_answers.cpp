/*
 * Turns the script services' raw answer texts into parsed JSON and then into plain structs. A
 * public answer is converted from UTF-8 and parsed once. An enterprise answer is parsed, its
 * "Data" text is deciphered with CHttp::DecipherAnswer, and the result is converted and parsed
 * again; the state records how far that got. The Read functions take the parsed object, which
 * callers pass even when decoding failed, and copy selected members into structs. Where absence
 * must be told apart from an empty value, they set has-flags. Nothing here throws: a bad answer
 * yields default-valued results.
 */
#include "scripts/service_answers.h"

#include "scripts/http.h"

namespace {

// Calls `visit` for every object element of the array member `name`; false when it is no array.
template <typename Visit>
bool ForEachObjectIn(const cJSON* object, const char* name, Visit visit) {
    const cJSON* array = JsonMember(object, name);
    // cJSON_IsArray is false for nullptr, so a missing member and a member of another kind both
    // give false, which ReadShareVersions keeps as hasData.
    if (!cJSON_IsArray(array)) return false;
    for (const cJSON* element = array->child; element; element = element->next) {
        // Strings, numbers and nulls inside the array are skipped silently, so the visit count can
        // be smaller than the array's length.
        if (cJSON_IsObject(element)) visit(element);
    }
    return true;
}

}  // namespace

JsonPtr DecodePublicAnswer(const std::string& answer) {
    return ParseJson(CHttp::FromUtf8(answer));
}

JsonPtr DecodeEnterprisePlaintext(const std::string& utf8Plaintext) {
    return ParseJson(CHttp::FromUtf8(utf8Plaintext));
}

EnterpriseAnswer DecodeEnterpriseAnswer(const std::string& answer) {
    EnterpriseAnswer decoded;
    const JsonPtr outer = ParseJson(CHttp::FromUtf8(answer));
    // An unparsable outer answer keeps the default state NotJson, with inner left null.
    if (!outer) return decoded;
    std::string data;
    if (!JsonTextIfPresent(outer.get(), "Data", data)) {
        decoded.state = EnterpriseAnswerState::NoDataText;
        return decoded;
    }
    // An empty or garbled decipher result simply fails to parse and surfaces as InnerNotJson
    // rather than as an error of its own.
    decoded.inner = DecodeEnterprisePlaintext(CHttp::DecipherAnswer(data));
    decoded.state = decoded.inner ? EnterpriseAnswerState::Decoded : EnterpriseAnswerState::InnerNotJson;
    return decoded;
}

ServiceScriptInfo ReadScriptInfo(const cJSON* answer) {
    ServiceScriptInfo info;
    const cJSON* data = JsonMember(answer, "Data");
    // Without an object "Data", every flag stays false, versionMissing included, so a broken
    // answer never reads as a withdrawn script.
    if (!cJSON_IsObject(data)) return info;
    info.dataObject = true;
    info.known = JsonTextIfPresent(data, "Id", info.id);
    const cJSON* version = JsonMember(data, "Version");
    info.hasVersion = JsonTextIfPresent(data, "Version", info.version);
    // Computed apart from hasVersion: {"Data":{"Version":3}} gives hasVersion false and
    // versionMissing false, while {"Data":{}} gives versionMissing true.
    info.versionMissing = version == nullptr || cJSON_IsNull(version);
    info.hasDownloadUrl = JsonTextIfPresent(data, "DownloadUrl", info.downloadUrl);
    info.scriptName = JsonText(data, "ScriptName");
    info.introduce = JsonText(data, "Introduce");
    info.scriptSize = JsonText(data, "ScriptSize");
    info.date = JsonText(data, "Date");
    const cJSON* resolutions = JsonMember(data, "Resolutions");
    if (cJSON_IsArray(resolutions)) {
        for (const cJSON* element = resolutions->child; element; element = element->next) {
            // A string element whose valuestring is null is dropped rather than pushed.
            if (cJSON_IsString(element) && element->valuestring)
                info.resolutions.push_back(element->valuestring);
        }
    }
    return info;
}

std::vector<RecommendVersion> ReadRecommendVersions(const cJSON* inner) {
    std::vector<RecommendVersion> versions;
    ForEachObjectIn(inner, "Data", [&versions](const cJSON* element) {
        RecommendVersion version;
        version.id = JsonText(element, "Id");
        version.downloadUrl = JsonText(element, "DownLoadUrl");
        version.scriptVersion = JsonText(element, "ScriptVersion");
        versions.push_back(version);
    });
    return versions;
}

ShareVersionAnswer ReadShareVersions(const cJSON* inner) {
    ShareVersionAnswer answer;
    const cJSON* code = JsonMember(inner, "Code");
    if (cJSON_IsNumber(code)) {
        answer.hasCode = true;
        // cJSON derives valueint from the number's double value, so a code of 200.0 reads as 200.
        answer.code = code->valueint;
    }
    answer.hasCount = JsonTextIfPresent(inner, "Count", answer.count);
    // hasData is true for any array, even an empty one or one holding no objects; records then
    // stays empty.
    answer.hasData = ForEachObjectIn(inner, "Data", [&answer](const cJSON* element) {
        ShareScriptRecord record;
        record.scriptId = JsonText(element, "ScriptId");
        record.scriptName = JsonText(element, "ScriptName");
        record.scriptIntroduce = JsonText(element, "ScriptIntroduce");
        record.author = JsonText(element, "Author");
        record.scriptVersion = JsonText(element, "ScriptVersion");
        record.scriptResolution = JsonText(element, "ScriptResolution");
        record.platformType = JsonText(element, "PlatformType");
        record.downLoadUrl = JsonText(element, "DownLoadUrl");
        record.scriptSize = JsonText(element, "ScriptSize");
        record.lastUpdateDate = JsonText(element, "LastUpdateDate");
        record.downloadCount = JsonText(element, "DownloadCount");
        record.phones = JsonText(element, "Phones");
        record.isDel = JsonText(element, "IsDel");
        answer.records.push_back(record);
    });
    return answer;
}

std::string ReadDateTime(const std::string& answer) {
    const JsonPtr outer = ParseJson(CHttp::FromUtf8(answer));
    std::string data;
    // An unparsable answer and a missing "Data" both give an empty text. Unlike
    // DecodeEnterpriseAnswer, the deciphered text is returned as-is and is not parsed.
    if (!outer || !JsonTextIfPresent(outer.get(), "Data", data)) return std::string();
    return CHttp::DecipherAnswer(data);
}
