// The script store against the script services: the update check of every script with a service
// id, the check before a script starts, and the start of the market version check. Network
// requests run without the list lock; the lock is held only to collect the work and, inside
// MarkUpdate / SetUpdateInfo / MarkUnavailable, to mark records.
#include "scripts/script_update_check.h"

#include <string>
#include <vector>

#include "common/main_log.h"
#include "common/quit_signal.h"
#include "scripts/market_download_store.h"
#include "scripts/service_queries.h"
#include "scripts/update_check_flags.h"
#include "scripts/update_check_threads.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// A script asked for one by one on the public service.
struct ScriptToAsk {
    int webId;
    std::string version;  // installed
};

bool IsType(const ScriptInfo& script, ScriptType type) {
    return script.Type == static_cast<int>(type);
}

}  // namespace

std::string MarketVersionCheckIds(const std::vector<ScriptInfo>& scripts) {
    std::string ids;
    for (const ScriptInfo& script : scripts) {
        if (!IsType(script, ScriptType::Market) || script.WebID == -1) continue;
        if (!ids.empty()) ids += ',';
        ids += std::to_string(script.WebID);
    }
    return ids;
}

void CScriptManager::CheckScriptUpdat() {
    // 1. The work: recommended scripts go into one batch request, the others with a service id
    //    (QR imports) are asked for one by one; local and market scripts are not checked here.
    std::string batchIds;
    std::vector<ScriptToAsk> toAsk;
    {
        Lock list(listLock_);
        for (const ScriptInfo& script : scripts_) {
            if (QuitSignal::IsRaised()) return;
            if (script.WebID == -1 || IsType(script, ScriptType::Local) || IsType(script, ScriptType::Market))
                continue;
            if (IsType(script, ScriptType::Web))
                batchIds += std::to_string(script.WebID) + ",";
            else
                toAsk.push_back({script.WebID, script.Version});
        }
    }

    // 2. One GetScriptInfo per script. Failed transfers are skipped silently: the next check
    //    asks again.
    for (const ScriptToAsk& item : toAsk) {
        if (QuitSignal::IsRaised()) return;
        ServiceScriptInfo info;
        unsigned code = 0;
        if (!QueryScriptInfo(std::to_string(item.webId), info, code) || !info.dataObject) continue;
        if (info.hasVersion) {
            if (info.hasDownloadUrl && IsVersionNewer(info.version, item.version))
                MarkUpdate(item.webId, info.downloadUrl, info.version);
        } else if (info.versionMissing) {
            // The service answers for the script but offers no version: it was withdrawn. A
            // "Version" of another kind is a broken answer and must not cost the user the
            // package, so only a missing one counts.
            MarkUnavailable(item.webId);
        }
    }

    // 3. The recommended scripts in one request.
    if (batchIds.empty() || QuitSignal::IsRaised()) return;
    batchIds.pop_back();
    std::vector<RecommendVersion> versions;
    unsigned code = 0;
    if (!QueryRecommendVersions(batchIds, versions, code)) {
        if (CMainLog* log = CMainLog::Get()) log->Write("CheckScriptUpdat fail %d", static_cast<int>(code));
        return;
    }
    for (const RecommendVersion& offered : versions) {
        if (QuitSignal::IsRaised()) return;
        int webId = 0;
        // An element without a decimal id or a version text tells nothing.
        if (!ParseServiceId(offered.id, webId) || offered.scriptVersion.empty()) continue;
        SetUpdateInfo(webId, offered.scriptVersion, offered.downloadUrl);
    }
}

bool CScriptManager::VerifyScriptOnService(const std::string& uuid) {
    ScriptInfo script;
    if (!FindScript(uuid, script)) return false;
    if (script.WebID == -1) return IsType(script, ScriptType::Local);
    const std::string serviceId = std::to_string(script.WebID);
    if (IsType(script, ScriptType::Market)) return MarketStore().IsMarketScriptAllowed(serviceId);
    ServiceScriptInfo info;
    unsigned code = 0;
    return QueryScriptInfo(serviceId, info, code) && info.known;
}

bool CScriptManager::StartMarketVersionCheck(HWND window) {
    std::string ids;
    {
        Lock list(listLock_);
        ids = MarketVersionCheckIds(scripts_);
    }
    if (ids.empty()) {
        marketCheckDone = true;
        return false;
    }
    // The market version thread reports to the start-script window: without one open nothing is
    // started.
    if (window == nullptr || !IsWindow(window)) return false;
    if (CGetShareScriptVersionThread::Start(window, ids)) return true;
    marketCheckDone = true;  // no check runs: the next one may start
    return false;
}
