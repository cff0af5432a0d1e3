/*
 * A worker thread that installs one market (share) script. It fetches the record again from the
 * market store, downloads the package to a work file and imports it into the script manager. It
 * then posts kShareDownloadDone to the window with a result code and the caller's tag. Start hands
 * the new thread to Launch. Once the quit signal is raised, nothing more is installed or reported.
 */
#include "scripts/install_threads.h"

#include "common/main_log.h"
#include "common/quit_signal.h"
#include "scripts/market_download_store.h"
#include "scripts/script_manager.h"
#include "scripts/script_messages.h"

namespace {

void Log(const char* line) {
    if (CMainLog* log = CMainLog::Get()) log->Write("%s", line);
}

}  // namespace

bool CDownloadShareScriptThread::Start(HWND window, const MarketRecord& record, bool update, uint8_t tag,
                                       CScriptManager& store, MarketDownloadStore& market) {
    return Launch(
        std::unique_ptr<CBaseThread>(new CDownloadShareScriptThread(window, record, update, tag, store, market)));
}

void CDownloadShareScriptThread::RunJob() {
    WPARAM result = kShareDownloadInstallFailed;
    // False means the program is ending, and no message is posted.
    if (!Install(result)) return;
    Report(window_, script_messages::kShareDownloadDone, result, tag_);
}

bool CDownloadShareScriptThread::Install(WPARAM& result) {
    MarketRecord fetched;
    // A record that comes back under a different id counts as a failed fetch.
    if (!market_.FetchMarketRecord(record_.scriptId, fetched) || fetched.scriptId != record_.scriptId) {
        Log("CDownloadShareScriptThread GetWebScriptInfo fail");
        result = kShareDownloadNoRecord;
        // The caller is told of the missing record unless the quit signal is up.
        return !QuitSignal::IsRaised();
    }
    // The caller's uuid identifies the script being updated; a first install replaces it below.
    fetched.uuid = record_.uuid;
    const std::string work = install_work::WorkPackagePath(store_.programDir(), fetched.scriptId);
    const bool downloaded = install_work::DownloadPackage(fetched.downloadUrl, work);
    if (QuitSignal::IsRaised()) {
        // The work file is deleted on every path once the download has been attempted.
        DeleteFileA(work.c_str());
        return false;  // the program ends: nothing more is installed or reported
    }
    if (!downloaded) {
        DeleteFileA(work.c_str());
        Log("CDownloadShareScriptThread DownloadFile fail");
        result = kShareDownloadFailed;
        return true;
    }
    if (!update_) {
        // A first install is counted, and it receives a free uuid so that it does not take over an
        // existing script's uuid.
        install_work::CountShareDownload(fetched.scriptId);
        fetched.uuid = install_work::FreeUuid(store_);
    }
    // Set before the import, so the version that is imported is also the one MarkInstalled
    // records.
    fetched.installedVersion = fetched.latestVersion;
    const bool installed = store_.ImportPackage(work, fetched.scriptName, fetched.uuid,
                                                static_cast<int>(ScriptType::Market), update_,
                                                install_work::ServiceIdValue(fetched.scriptId), fetched.installedVersion);
    DeleteFileA(work.c_str());
    if (!installed) {
        Log("CDownloadShareScriptThread ImportScript fail");
        result = kShareDownloadInstallFailed;
        return true;
    }
    // The market store is updated only after a successful import.
    market_.MarkInstalled(fetched);
    result = kShareDownloadInstalled;
    return true;
}
