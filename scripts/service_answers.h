// Decoding of the script services' answers. Every answer is UTF-8 JSON and is converted to the
// ANSI code page before it is parsed; member names are found without regard to case. An answer
// that is not JSON or lacks a member reads as carrying no information: nothing here fails loudly.
#pragma once

#include <string>
#include <vector>

#include "common/json.h"

// ---- Envelopes -------------------------------------------------------------------------------
// Public service: the whole answer is the object (nullptr when it is not JSON).
JsonPtr DecodePublicAnswer(const std::string& answer);

enum class EnterpriseAnswerState {
    NotJson,       // the outer answer does not parse
    NoDataText,    // the outer object has no text member "Data"
    InnerNotJson,  // the deciphered "Data" does not parse (or did not decipher at all)
    Decoded,       // `inner` holds the inner object
};
struct EnterpriseAnswer {
    EnterpriseAnswerState state = EnterpriseAnswerState::NotJson;
    JsonPtr inner;
};
// Enterprise service: the outer object's "Data" text goes through CHttp::DecipherAnswer, then is
// converted and parsed again; the members callers read belong to that inner object.
EnterpriseAnswer DecodeEnterpriseAnswer(const std::string& answer);
// The second half of the above on an already deciphered UTF-8 plaintext.
JsonPtr DecodeEnterprisePlaintext(const std::string& utf8Plaintext);

// ---- GetScriptInfo -------------------------------------------------------------------------------
struct ServiceScriptInfo {
    bool known = false;       // the "Data" object has an "Id" text: the service knows the script
    bool dataObject = false;  // "Data" is an object (the texts below are read only then)
    bool hasVersion = false;  // "Version" is a text
    // "Version" is absent (or null): the service has no version of the script to offer. A
    // "Version" of another kind is a broken answer, not a withdrawn script.
    bool versionMissing = false;
    bool hasDownloadUrl = false;  // "DownloadUrl" is a text
    std::string id, scriptName, version, introduce, scriptSize, date, downloadUrl;
    std::vector<std::string> resolutions;  // the text elements of "Resolutions"
};
ServiceScriptInfo ReadScriptInfo(const cJSON* answer);

// ---- DES_GetRecommendScriptVersion -------------------------------------------------------------
struct RecommendVersion {
    std::string id, downloadUrl, scriptVersion;  // "Id", "DownLoadUrl", "ScriptVersion"
};
// One entry per object element of the inner "Data" array; empty when there is no array.
std::vector<RecommendVersion> ReadRecommendVersions(const cJSON* inner);

// ---- DES_GetShareScriptVersion ----------------------------------------------------------------
struct ShareScriptRecord {
    std::string scriptId, scriptName, scriptIntroduce, author, scriptVersion, scriptResolution, platformType,
        downLoadUrl, scriptSize, lastUpdateDate, downloadCount, phones, isDel;
};
struct ShareVersionAnswer {
    bool hasCode = false;  // "Code" is a number
    int code = 0;
    bool hasCount = false;  // "Count" is a text
    std::string count;
    bool hasData = false;                    // "Data" is an array
    std::vector<ShareScriptRecord> records;  // one per object element of "Data"
};
ShareVersionAnswer ReadShareVersions(const cJSON* inner);

// ---- DES_GetDateTime ------------------------------------------------------------------------------
// The outer answer's "Data" text through CHttp::DecipherAnswer; empty when there is none.
std::string ReadDateTime(const std::string& answer);
