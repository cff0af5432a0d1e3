#include "scripts/script_report.h"

#include "common/thread_start.h"
#include "protocol/mobile_connection_stub.h"

bool StartScriptReport(const ScriptInfo& script, int action) {
    // The thread owns its copy: the caller's record may change or go at once.
    return StartDetachedThread([copy = script, action]() {
        MobileConnectionStub::GetInstance()->ReportScript(copy, action);
    });
}
