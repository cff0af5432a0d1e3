#include "scripts/update_check_threads.h"

#include <cstdlib>
#include <memory>

#include "common/main_log.h"
#include "common/window_post.h"
#include "scripts/market_service.h"
#include "scripts/script_manager.h"
#include "scripts/script_messages.h"
#include "scripts/service_config.h"
#include "scripts/service_queries.h"
#include "scripts/service_requests.h"
#include "scripts/update_check_flags.h"

bool CCheckScriptUpdateThread::Start(HWND window, CScriptManager& store) {
    return Launch(std::unique_ptr<CBaseThread>(new CCheckScriptUpdateThread(window, store)));
}

void CCheckScriptUpdateThread::RunJob() {
    store_.CheckScriptUpdat();
    // The flag first: a window that reacts to the notice may start the next check at once.
    webCheckDone = true;
    Report(window_, script_messages::kWebCheckDone, 0, 0);
}

bool CGetShareScriptVersionThread::Start(HWND window, const std::string& scriptIds) {
    return Launch(std::unique_ptr<CBaseThread>(new CGetShareScriptVersionThread(window, scriptIds)));
}

void CGetShareScriptVersionThread::RunJob() {
    WPARAM code = kShareVersionsFailed;
    std::unique_ptr<MarketRecordList> records;
    ReadVersions(code, records);
    marketCheckDone = true;
    if (!MayReport(window_)) return;
    if (records) {
        PostObjectInLParam(window_, script_messages::kShareVersions, code, std::move(records));
    } else {
        Report(window_, script_messages::kShareVersions, code, 0);
    }
}

void CGetShareScriptVersionThread::ReadVersions(WPARAM& code, std::unique_ptr<MarketRecordList>& records) const {
    EnterpriseAnswerState state = EnterpriseAnswerState::NotJson;
    ShareVersionAnswer answer;
    unsigned transferCode = 0;
    std::string answerText;
    if (!QueryShareVersions(scriptIds_, state, answer, transferCode, &answerText)) {
        if (CMainLog* log = CMainLog::Get()) {
            const std::string url = ShareScriptVersionUrl(ServiceAddressesOfProgram().enterpriseService, scriptIds_);
            log->Write("CGetShareScriptVersionThread fail url:%s code:%d", url.c_str(), static_cast<int>(transferCode));
        }
        code = kShareVersionsFailed;
        return;
    }
    // Code 0: the service has nothing for these ids. Anything but Code 0 or 1 (no JSON, no data,
    // data that does not decipher, no numeric Code, another Code) is a failure: the window waits
    // for an outcome of its check and must get one.
    if (state == EnterpriseAnswerState::Decoded && answer.hasCode && answer.code == 0) {
        code = kShareVersionsNone;
        return;
    }
    if (state != EnterpriseAnswerState::Decoded || !answer.hasCode || answer.code != 1) {
        if (CMainLog* log = CMainLog::Get()) log->Write("CGetShareScriptVersionThread fail strResult:%s", answerText.c_str());
        code = kShareVersionsFailed;
        return;
    }
    code = kShareVersionsRecords;
    records.reset(new MarketRecordList());
    if (answer.hasCount && strtol(answer.count.c_str(), nullptr, 10) != 0 && answer.hasData) {
        for (const ShareScriptRecord& element : answer.records) records->push_back(MarketRecordFromService(element));
    }
}
