/*
 * Turns the market service's text records into MarketRecord values and fetches the current record
 * of one script for MarketDownloadStore. Numbers arrive as text, so a missing or non-numeric field
 * reads as 0.
 */
#include <cstdlib>

#include "scripts/market_download_store.h"
#include "scripts/market_service.h"
#include "scripts/service_queries.h"

namespace {

// The value of the leading decimal digits (with an optional sign), 0 without any.
int DecimalValue(const std::string& text) {
    // strtol skips leading white space and stops at the first non-digit: "12ab" gives 12, and "x"
    // gives 0.
    return static_cast<int>(strtol(text.c_str(), nullptr, 10));
}

}  // namespace

MarketRecord MarketRecordFromService(const ShareScriptRecord& element) {
    MarketRecord record;
    record.scriptId = element.scriptId;
    record.scriptName = element.scriptName;
    // The service's version is the latest one offered; installedVersion, uuid and status are not
    // set here.
    record.latestVersion = element.scriptVersion;
    record.introduce = element.scriptIntroduce;
    record.size = element.scriptSize;
    record.lastUpdateDate = element.lastUpdateDate;
    record.resolution = element.scriptResolution;
    record.phones = element.phones;
    record.downloadUrl = element.downLoadUrl;
    record.author = element.author;
    record.deleted = DecimalValue(element.isDel) == 1;
    record.downloadCount = DecimalValue(element.downloadCount);
    // The service counts platform types from 1: "2" becomes 1, and a missing value becomes -1.
    record.platformType = DecimalValue(element.platformType) - 1;
    return record;
}

bool MarketDownloadStore::FetchMarketRecord(const std::string& scriptId, MarketRecord& record) {
    EnterpriseAnswerState state = EnterpriseAnswerState::NotJson;
    ShareVersionAnswer answer;
    unsigned code = 0;
    if (!QueryShareVersions(scriptId, state, answer, code)) return false;
    // The service knows the script: "Code" 1, a "Count" other than 0 and at least one record.
    if (state != EnterpriseAnswerState::Decoded || !answer.hasCode || answer.code != 1 || !answer.hasCount ||
        DecimalValue(answer.count) == 0 || !answer.hasData || answer.records.empty())
        return false;
    // Only the first record is kept when the service returns several.
    record = MarketRecordFromService(answer.records.front());
    return true;
}
