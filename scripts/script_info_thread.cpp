#include "scripts/script_info_thread.h"

#include <memory>

#include "common/window_post.h"
#include "scripts/script_messages.h"
#include "scripts/service_queries.h"

bool CGetScriptInfoThread::Start(const std::string& scriptId, HWND window) {
    return Launch(std::unique_ptr<CBaseThread>(new CGetScriptInfoThread(scriptId, window)));
}

void CGetScriptInfoThread::RunJob() {
    std::unique_ptr<ScriptWebInfo> result(new ScriptWebInfo());
    ServiceScriptInfo info;
    unsigned code = 0;
    // A failed transfer and an answer without an "Id" both leave the description empty.
    if (QueryScriptInfo(scriptId_, info, code) && info.known) {
        result->ScriptId = scriptId_;
        result->ScriptName = info.scriptName;
        result->Version = info.version;
        result->Introduce = info.introduce;
        result->ScriptSize = info.scriptSize;
        result->Date = info.date;
        result->DownloadUrl = info.downloadUrl;
        result->Resolutions = info.resolutions;
    }
    if (!MayReport(window_)) return;
    // Freed here when the post fails, or later when the window goes without taking it.
    PostObjectInWParam(window_, script_messages::kScriptWebInfo, std::move(result), 0);
}
