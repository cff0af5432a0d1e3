/*
 * Runs each update-check request. It takes one copy of the process settings, builds the URL with
 * the service_requests functions and fetches it through the CHttp singleton with the configured
 * time-out. It then decodes the answer with the service_answers functions. Only a failed Get
 * returns false; once text arrives the function returns true whatever the content, and the outputs
 * show how far decoding got. ParseServiceId is a strict decimal parser that stands apart.
 */
#include "scripts/service_queries.h"

#include <climits>
#include <utility>

#include "scripts/http.h"
#include "scripts/service_config.h"
#include "scripts/service_requests.h"

namespace {

// Every caller of the services sends no extra header and no referer.
bool Get(const std::string& url, std::string& answer, unsigned& code, unsigned timeoutMs) {
    return CHttp::GetInstance().HttpGet(url, answer, code, std::string(), timeoutMs, std::string());
}

}  // namespace

bool QueryScriptInfo(const std::string& serviceId, ServiceScriptInfo& info, unsigned& code) {
    // A single copy is used so that a UseServiceSettings call during the request cannot mix one
    // setting's address with another's time-out.
    const ServiceSettings settings = ServiceSettingsOfProgram();
    std::string answer;
    if (!Get(ScriptInfoUrl(settings.addresses.publicScriptService, serviceId), answer, code,
             settings.requestTimeoutMs))
        return false;
    const JsonPtr parsed = DecodePublicAnswer(answer);
    info = ReadScriptInfo(parsed.get());
    return true;
}

bool QueryRecommendVersions(const std::string& ids, std::vector<RecommendVersion>& versions, unsigned& code) {
    const ServiceSettings settings = ServiceSettingsOfProgram();
    std::string answer;
    if (!Get(RecommendScriptVersionUrl(settings.addresses.enterpriseService, ids), answer, code,
             settings.requestTimeoutMs))
        return false;
    const EnterpriseAnswer decoded = DecodeEnterpriseAnswer(answer);
    // decoded.state is dropped here, so callers see an answer that did not decode as an empty
    // list.
    versions = ReadRecommendVersions(decoded.inner.get());
    return true;
}

bool QueryShareVersions(const std::string& scriptIds, EnterpriseAnswerState& state, ShareVersionAnswer& answer,
                        unsigned& code, std::string* answerText) {
    const ServiceSettings settings = ServiceSettingsOfProgram();
    std::string text;
    if (!Get(ShareScriptVersionUrl(settings.addresses.enterpriseService, scriptIds), text, code,
             settings.requestTimeoutMs))
        return false;
    const EnterpriseAnswer decoded = DecodeEnterpriseAnswer(text);
    state = decoded.state;
    answer = ReadShareVersions(decoded.inner.get());
    // The text is moved only after decoding, because decoding is its last use.
    if (answerText != nullptr) *answerText = std::move(text);
    return true;
}

bool ParseServiceId(const std::string& text, int& id) {
    // Ten digits keep the accumulator within long long; "9999999999" passes this check but exceeds
    // INT_MAX (2147483647) below.
    if (text.empty() || text.size() > 10) return false;
    long long value = 0;
    for (const char c : text) {
        // Signs, blanks and any byte outside '0' to '9' (bytes of 0x80 and above included) fail
        // here.
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > INT_MAX) return false;
    id = static_cast<int>(value);
    return true;
}
