// MarketDownloadStore: one MarketRecord per market script id, kept in config\marketdownload.cfg
// under the program folder (plain formatted JSON, not enciphered). It merges the answers of the
// market version requests, decides whether the current account may run a market script and feeds
// the update flags of the script store (CScriptManager::ApplyMarketInfo).
//
// The file: an array with one object per record whose scriptId is not empty, in id order
// (byte-wise), members "scriptid", "scriptname", "scriptversion", "scriptintroduce",
// "scriptsize", "LastUpdateDate", "scriptresolution", "phones", "downloadurl", "author", "UUID"
// (strings), "platformtype", "IsDel" (numbers), in that order. "author" is written with the
// current account, not with the record's author. No record to write: no file.
//
// One re-entrant lock guards the map; every operation that reads or changes it holds it, loading
// and saving too.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "scripts/market_record.h"
#include "scripts/store_file.h"

class CScriptManager;

class MarketDownloadStore {
public:
    // The account the program is signed in with (CurrentAccount of scripts/service_requests.h).
    using AccountSource = std::function<std::string()>;

    // The store of the running program; created and loaded on the first call.
    static MarketDownloadStore& GetInstance();

    // A store on the program folder `programDir` (ending in a backslash) that reports to
    // `scripts` and reads the current account from `account` (by default CurrentAccount); loads
    // the file, then tries to start a version check of all stored ids. Tests build their own
    // instances this way.
    MarketDownloadStore(const std::string& programDir, CScriptManager& scripts,
                        AccountSource account = AccountSource());
    MarketDownloadStore(const MarketDownloadStore&) = delete;
    MarketDownloadStore& operator=(const MarketDownloadStore&) = delete;

    // Copies the record of `scriptId`; false when there is none.
    bool Find(const std::string& scriptId, MarketRecord& record);
    bool Contains(const std::string& scriptId);
    // The record exists and `version` is newer than its installedVersion.
    bool IsNewer(const std::string& scriptId, const std::string& version);
    // Writes the file (see above); true when written (or, with nothing to write, removed).
    bool Save();
    // Erases the record and saves, only when it existed.
    void Remove(const std::string& scriptId);
    // Nothing when the record's uuid is empty. Otherwise an existing record of its id takes every
    // field but uuid and status; an unknown one is added with its uuid and status 12. Then saves.
    void MarkInstalled(const MarketRecord& record);
    // Merges the service's records (latest version, deleted mark, status) and hands the list to
    // the script store when any record changed or `force` is set. Does not save.
    void ApplyServiceList(const std::vector<MarketRecord>& serviceRecords, bool force);
    // Starts the market version thread for the ids (all stored ids when empty); false when there
    // is nothing to check or no window takes market results.
    bool StartVersionCheck(const std::vector<std::string>& ids);
    // Asks the service for the current record of `scriptId`; does not touch the map.
    bool FetchMarketRecord(const std::string& scriptId, MarketRecord& record);
    // The current account may run the script: the record exists and its phones is "全部", or
    // lists the account, or the account is its author.
    bool IsMarketScriptAllowed(const std::string& scriptId);

    // A copy of the records in id order.
    std::vector<MarketRecord> GetRecords();
    const std::string& path() const { return file_.path(); }

private:
    void Load();
    // The current account (ANSI).
    std::string Account() const;

    CScriptManager& scripts_;  // borrowed; outlives this store
    AccountSource account_;    // empty: CurrentAccount()
    CStoreFile file_;          // config\marketdownload.cfg, plain form
    std::recursive_mutex lock_;
    std::map<std::string, MarketRecord> records_;  // scriptId -> record, byte-wise order
};
