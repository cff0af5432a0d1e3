/*
 * Starts a worker that hands a copy of the script and action to the phone connection's
 * ReportScript.
 */
#include "scripts/add_del_script_thread.h"

#include "protocol/mobile_connection_stub.h"

bool CAddDelScriptThread::Start(const ScriptInfo& script, int action) {
    return Launch(std::unique_ptr<CBaseThread>(new CAddDelScriptThread(script, action)));
}

void CAddDelScriptThread::RunJob() {
    MobileConnectionStub::GetInstance()->ReportScript(script_, action_);
}
