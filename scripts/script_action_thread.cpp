/*
 * Runs one script operation (start, stop, ...) for a list of devices on a worker thread. Start
 * hands a new thread object to Launch, and RunJob then checks a start with the store, sends the
 * operation through the phone connection and reports the result to the window.
 */
#include "scripts/script_action_thread.h"

#include "protocol/connection_manager.h"
#include "protocol/mobile_connection_stub.h"
#include "scripts/script_manager.h"
#include "scripts/script_messages.h"

bool CScripActionThread::Start(HWND window, const Request& request, CScriptManager& store) {
    return Launch(std::unique_ptr<CBaseThread>(new CScripActionThread(window, request, store)));
}

// Only a start is checked; its UUID is the first kScriptRefUuidLength characters of scriptRef, and
// a failed check ends the job without any message.
void CScripActionThread::RunJob() {
    if (request_.action == kScriptActionStart &&
        !store_.VerifyScriptOnService(request_.scriptRef.substr(0, kScriptRefUuidLength)))
        return;
    MobileConnectionStub* connection = MobileConnectionStub::GetInstance();
    const int failed =
        request_.uiFiles.empty()
            ? connection->RunScript(request_.devices, request_.scriptRef, request_.action, request_.mode,
                                    request_.uiText, request_.uiMd5)
            : connection->RunScriptWithConfigs(request_.devices, request_.scriptRef, request_.action, request_.mode,
                                               request_.uiFiles);
    // The connection's return is taken as a count of failed devices: 5 devices and 2 failures
    // report 3.
    const LPARAM started = static_cast<LPARAM>(request_.devices.size()) - failed;
    Report(window_, script_messages::kScriptActionDone, static_cast<WPARAM>(request_.action), started);
}
