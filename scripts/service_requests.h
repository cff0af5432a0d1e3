// The requests of the script services as wire texts: one pure function per endpoint builds the
// URL (and for the POST the body) from the request's values. Values are ANSI texts; `base` is the
// service's base address without a trailing slash (ServiceAddresses).
//
// Public service: the request object is printed as compact JSON, converted to UTF-8 and appended
// after "Data=" as it stands. Enterprise service: the compact JSON goes through
// CHttp::EncipherRequest and CHttp::UrlEncode and is appended after "data=" (GET) or is the whole
// body (POST).
#pragma once

#include <string>

// The account the program is signed in with, sent as "phone". This program never signs in, so
// the text is always empty.
std::string CurrentAccount();

// ---- Request objects (compact JSON, ANSI, before any conversion) ----------------------------
std::string ScriptInfoRequestJson(const std::string& scriptId);           // {"ScriptId":…}
std::string RecommendScriptVersionRequestJson(const std::string& ids);    // {"ids":…}
std::string ShareScriptVersionRequestJson(const std::string& scriptIds);  // {"scriptids":…}
std::string SetRecommendScriptCountRequestJson(const std::string& id);    // {"id":…,"type":"1"}
// {"scriptid":…,"phone":…}; `phone` is ANSI and goes in as UTF-8.
std::string SetShareScriptCountRequestJson(const std::string& scriptId, const std::string& phone);

// ---- Wire texts --------------------------------------------------------------------------------
// GET base + "/api/GetScriptInfo?Data=" + UTF-8 JSON.
std::string ScriptInfoUrl(const std::string& base, const std::string& scriptId);
// GET base + "/api/DES_GetRecommendScriptVersion?data=" + data; `ids`: decimal ids joined by commas.
std::string RecommendScriptVersionUrl(const std::string& base, const std::string& ids);
// GET base + "/api/DES_GetShareScriptVersion?data=" + data; `scriptIds`: ids joined by commas.
std::string ShareScriptVersionUrl(const std::string& base, const std::string& scriptIds);
// GET base + "/api/DES_SetRecommendScriptCount?data=" + data (a download from a recommendation).
std::string SetRecommendScriptCountUrl(const std::string& base, const std::string& id);
// POST base + "/api/DES_SetShareScriptCount" with SetShareScriptCountBody (a market download).
std::string SetShareScriptCountUrl(const std::string& base);
std::string SetShareScriptCountBody(const std::string& scriptId, const std::string& phone);
// GET base + "/api/DES_GetDateTime", nothing appended.
std::string GetDateTimeUrl(const std::string& base);

// The enterprise data parameter or body for a request object: EncipherRequest, then UrlEncode.
std::string EnterpriseData(const std::string& requestJson);
