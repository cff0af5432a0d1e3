// The two update checks of the script manager, each on a worker of its own:
// CCheckScriptUpdateThread runs the store's web check (CScriptManager::CheckScriptUpdat) and
// CGetShareScriptVersionThread asks the market service for the current records of the market
// scripts. Each sets its guard flag (scripts/update_check_flags.h) again when it ends.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "scripts/base_thread.h"
#include "scripts/market_record.h"

class CScriptManager;

// The records of message 3143 with code 1, owned by the receiver
// (TakePostedObject<MarketRecordList>(lParam)).
using MarketRecordList = std::vector<MarketRecord>;

class CCheckScriptUpdateThread : public CBaseThread {
public:
    // Runs `store`.CheckScriptUpdat, sets webCheckDone and posts 3111 to `window`. False when the
    // worker could not be started (the flag is then left as it is).
    static bool Start(HWND window, CScriptManager& store);

private:
    CCheckScriptUpdateThread(HWND window, CScriptManager& store) : window_(window), store_(store) {}
    void RunJob() override;

    const HWND window_;
    CScriptManager& store_;  // borrowed; a process-wide store outlives every job
};

class CGetShareScriptVersionThread : public CBaseThread {
public:
    // Asks "DES_GetShareScriptVersion" for `scriptIds` (ids joined by commas) and posts 3143 to
    // `window`: 0 when the service answered Code 0, 1 with a MarketRecordList in lParam for Code 1
    // (empty unless Count is not 0 and Data is an array), 2 in every other case (the transfer
    // failed; the answer is not JSON, has no data that deciphers, no numeric Code or another
    // Code). Sets marketCheckDone in every case. False when the worker could not be started.
    static bool Start(HWND window, const std::string& scriptIds);

private:
    CGetShareScriptVersionThread(HWND window, const std::string& scriptIds) : window_(window), scriptIds_(scriptIds) {}
    void RunJob() override;
    // The message's code and, for code 1, its records.
    void ReadVersions(WPARAM& code, std::unique_ptr<MarketRecordList>& records) const;

    const HWND window_;
    const std::string scriptIds_;
};
