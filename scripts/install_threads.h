// The workers that install a script package: CImportQRScripThread (a script of the public service,
// from the QR import dialog or the script manager's update button), CDownloadShareScriptThread (a
// market script) and CUpdateScripThread (a local package file chosen by the user). Each installs
// through CScriptManager::ImportPackage and reports the outcome to its window.
//
// Downloads go to programDir + "temp\" + id + ".kzsp" of the store, deleted before the download
// and after the install attempt, whatever came of it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "scripts/base_thread.h"
#include "scripts/market_record.h"

class CScriptManager;
class MarketDownloadStore;

class CImportQRScripThread : public CBaseThread {
public:
    struct Request {
        std::string downloadUrl;
        std::string scriptId;  // the service id as text
        std::string version;   // the version offered (may be empty)
        std::string scriptName;
        bool qrImport = true;  // set: type QrImport; clear: type Web, and the download is counted
        bool force = false;    // install even when the installed copy is not older
        uint8_t tag = 0;       // returned in lParam
    };
    // Downloads and installs; posts 3109 (QrImportResult, tag) to `window` while it exists. False
    // when the worker could not be started.
    static bool Start(HWND window, const Request& request, CScriptManager& store);

private:
    CImportQRScripThread(HWND window, const Request& request, CScriptManager& store)
        : window_(window), request_(request), store_(store) {}
    void RunJob() override;
    // The job's result; false when the quit signal stopped it (nothing is reported then).
    bool Install(WPARAM& result);

    const HWND window_;
    const Request request_;
    CScriptManager& store_;  // borrowed
};

class CDownloadShareScriptThread : public CBaseThread {
public:
    // Of `record` only scriptId and uuid count: the rest comes fresh from the market service.
    // Posts 3142 (ShareDownloadResult, tag) to `window` while it exists. False when the worker
    // could not be started.
    static bool Start(HWND window, const MarketRecord& record, bool update, uint8_t tag, CScriptManager& store,
                      MarketDownloadStore& market);

private:
    CDownloadShareScriptThread(HWND window, const MarketRecord& record, bool update, uint8_t tag,
                               CScriptManager& store, MarketDownloadStore& market)
        : window_(window), record_(record), update_(update), tag_(tag), store_(store), market_(market) {}
    void RunJob() override;
    bool Install(WPARAM& result);

    const HWND window_;
    const MarketRecord record_;
    const bool update_;
    const uint8_t tag_;
    CScriptManager& store_;        // borrowed
    MarketDownloadStore& market_;  // borrowed
};

class CUpdateScripThread : public CBaseThread {
public:
    // Installs `packagePath` as the new package of the local script `uuid` under `scriptName` and
    // sends 3137 (1 installed, 0 not) to `window`, waiting for the receiver. False when the worker
    // could not be started.
    static bool Start(HWND window, const std::string& packagePath, const std::string& scriptName,
                      const std::string& uuid, CScriptManager& store);

private:
    CUpdateScripThread(HWND window, const std::string& packagePath, const std::string& scriptName,
                       const std::string& uuid, CScriptManager& store)
        : window_(window), packagePath_(packagePath), scriptName_(scriptName), uuid_(uuid), store_(store) {}
    void RunJob() override;

    const HWND window_;
    const std::string packagePath_;
    const std::string scriptName_;
    const std::string uuid_;
    CScriptManager& store_;  // borrowed
};

namespace install_work {

// programDir + "temp\" (created when missing) + a file name made of `scriptId` + ".kzsp". The id
// may come from a QR code: every byte but ASCII letters, digits, '-' and '_' becomes '_', so that
// no id places the file outside temp\.
std::string WorkPackagePath(const std::string& programDir, const std::string& scriptId);
// The decimal value of the leading digits of `scriptId` (0 without any).
int ServiceIdValue(const std::string& scriptId);
// A new identifier that no script of `store` has.
std::string FreeUuid(CScriptManager& store);
// Deletes `path`, then downloads `url` into it with the service time-out, from the start.
bool DownloadPackage(const std::string& url, const std::string& path);

// Counts a download on the enterprise service; the answer is not read.
// "DES_SetRecommendScriptCount" with `id` and type "1" (a script of the public service):
void CountRecommendDownload(const std::string& id);
// "DES_SetShareScriptCount" with `scriptId` and the current account (a market script):
void CountShareDownload(const std::string& scriptId);

}  // namespace install_work
