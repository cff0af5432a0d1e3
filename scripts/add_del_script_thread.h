// CAddDelScriptThread: tells the phone connection that a script was installed or removed. The
// connection may block (it talks to the phones), so the report runs on a worker of its own and the
// import or deletion that started it never waits. Nothing is posted.
#pragma once

#include "protocol/connection_manager.h"  // kScriptNoticeAdded, kScriptNoticeDeleted
#include "protocol/script_info.h"
#include "scripts/base_thread.h"

class CAddDelScriptThread : public CBaseThread {
public:
    // Hands a copy of `script` and the action (kScriptNoticeAdded 0, kScriptNoticeDeleted 1,
    // protocol/connection_manager.h) to MobileConnectionStub::ReportScript on a new worker. False
    // when the worker could not be started (nothing is reported then).
    static bool Start(const ScriptInfo& script, int action);

private:
    CAddDelScriptThread(const ScriptInfo& script, int action) : script_(script), action_(action) {}
    void RunJob() override;

    const ScriptInfo script_;  // a copy: the caller's record may change or go at once
    const int action_;
};
