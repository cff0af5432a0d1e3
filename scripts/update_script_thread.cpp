/*
 * Runs an update of a local script on a worker. The store imports the package as a local script,
 * and if the window may still be told, it gets the outcome synchronously as 1 for installed and 0
 * otherwise.
 */
#include "scripts/install_threads.h"

#include "scripts/script_manager.h"
#include "scripts/script_messages.h"

bool CUpdateScripThread::Start(HWND window, const std::string& packagePath, const std::string& scriptName,
                               const std::string& uuid, CScriptManager& store) {
    return Launch(std::unique_ptr<CBaseThread>(new CUpdateScripThread(window, packagePath, scriptName, uuid, store)));
}

void CUpdateScripThread::RunJob() {
    const bool installed =
        store_.ImportPackage(packagePath_, scriptName_, uuid_, static_cast<int>(ScriptType::Local), true, -1, std::string());
    // Sent, not posted: the window shows the outcome before this worker goes.
    if (MayReport(window_)) SendMessageA(window_, script_messages::kLocalUpdateDone, installed ? 1 : 0, 0);
}
