// The report of an installed or removed script to the phone connection. The connection may block
// (it talks to the phones), so the report runs on a short-lived thread of its own and the caller
// (an import or a deletion, possibly on the window thread) never waits for it.
//
// The script service's worker threads will take this over as their add/delete job; callers keep
// calling this function.
#pragma once

#include "protocol/connection_manager.h"  // kScriptNoticeAdded, kScriptNoticeDeleted
#include "protocol/script_info.h"

// Hands a copy of `script` and the action (kScriptNoticeAdded 0, kScriptNoticeDeleted 1) to
// MobileConnectionStub::ReportScript on a new one-shot thread. False when the thread could not be
// started (nothing is reported then).
bool StartScriptReport(const ScriptInfo& script, int action);
