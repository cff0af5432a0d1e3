// The market service's records (the elements of a DES_GetShareScriptVersion answer) as the
// program's MarketRecords, and MarketDownloadStore::FetchMarketRecord (market_fetch.cpp).
#pragma once

#include "scripts/market_record.h"
#include "scripts/service_answers.h"

// The texts of one service element: ScriptVersion into latestVersion, PlatformType's decimal
// value minus 1, DownloadCount's decimal value, deleted when IsDel's value is 1. The fields the
// service does not carry (installedVersion, uuid) stay empty, the status fresh.
MarketRecord MarketRecordFromService(const ShareScriptRecord& element);
