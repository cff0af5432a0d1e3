// The script store's checks against the script services (CScriptManager::CheckScriptUpdat,
// VerifyScriptOnService, StartMarketVersionCheck in script_update_check.cpp) and the pieces of
// them that are plain functions of the script list.
#pragma once

#include <string>
#include <vector>

#include "scripts/script_manager.h"

// The WebIDs of the market scripts that have one, in list order, joined by commas (no trailing
// comma): the ids the market version check asks for.
std::string MarketVersionCheckIds(const std::vector<ScriptInfo>& scripts);
