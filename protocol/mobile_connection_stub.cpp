/*
 * Routes the process's script and device operations to the installed connection manager, and
 * answers them itself when none is installed. Each operation first copies the manager pointer
 * under managerLock_, so a manager swapped out meanwhile stays alive until that call returns. The
 * two script runs also hold runLock_ for their whole duration, so they reach the manager one after
 * another and never overlap.
 */
#include "protocol/mobile_connection_stub.h"

#include <google/protobuf/stubs/common.h>

#include "protocol/agent_schema.h"

MobileConnectionStub* MobileConnectionStub::GetInstance() {
    // The language runs this initialiser exactly once, on the first call, even when several
    // threads call at the same time; the version check and schema registration therefore happen
    // before any operation can reach a manager.
    static MobileConnectionStub* instance = [] {
        // Ends the process with a message when the linked runtime differs from the headers the
        // generated classes were compiled with: messages would not be read right otherwise.
        GOOGLE_PROTOBUF_VERIFY_VERSION;
        agent_schema::RegisterAgentSchema();
        return new MobileConnectionStub();
    }();
    return instance;
}

MobileConnectionStub::MobileConnectionStub() {
    InitializeCriticalSection(&managerLock_);
    InitializeCriticalSection(&runLock_);
}

MobileConnectionStub::~MobileConnectionStub() {
    DeleteCriticalSection(&runLock_);
    DeleteCriticalSection(&managerLock_);
}

void MobileConnectionStub::SetConnectionManager(std::shared_ptr<IConnectionManager> manager) {
    EnterCriticalSection(&managerLock_);
    manager_.swap(manager);
    LeaveCriticalSection(&managerLock_);
    // The old manager (now in `manager`) is released outside the lock.
}

// Returns its own reference, so the lock covers only the copy and never the call made through it.
std::shared_ptr<IConnectionManager> MobileConnectionStub::ConnectionManager() {
    EnterCriticalSection(&managerLock_);
    std::shared_ptr<IConnectionManager> manager = manager_;
    LeaveCriticalSection(&managerLock_);
    return manager;
}

void MobileConnectionStub::ReportScript(const ScriptInfo& script, int action) {
    if (auto manager = ConnectionManager()) manager->ReportScript(script, action);
}

int MobileConnectionStub::RunScript(const std::vector<std::string>& devices, const std::string& scriptRef,
                                    int action, int mode, const std::string& uiText,
                                    const std::string& uiMd5) {
    auto manager = ConnectionManager();
    if (!manager) return 0;  // nobody to ask: every device counts as started
    // runLock_ is taken after the manager was fetched, so a run waiting here still uses the
    // manager that was installed when it was called, even if SetConnectionManager replaced it
    // meanwhile.
    EnterCriticalSection(&runLock_);
    const int failed = manager->RunScript(devices, scriptRef, action, mode, uiText, uiMd5);
    LeaveCriticalSection(&runLock_);
    return failed;
}

int MobileConnectionStub::RunScriptWithConfigs(const std::vector<std::string>& devices,
                                               const std::string& scriptRef, int action, int mode,
                                               const std::vector<std::string>& uiFiles) {
    auto manager = ConnectionManager();
    // As in RunScript, no manager means zero failures.
    if (!manager) return 0;
    EnterCriticalSection(&runLock_);
    const int failed = manager->RunScriptWithConfigs(devices, scriptRef, action, mode, uiFiles);
    LeaveCriticalSection(&runLock_);
    return failed;
}

void MobileConnectionStub::CollectGroupDevices(std::vector<DeviceRecord>* out, const std::string& groupName,
                                               bool idleOnly) {
    // A null output is ignored before any lookup; without a manager `out` keeps exactly what it
    // held.
    if (out == nullptr) return;
    if (auto manager = ConnectionManager()) manager->CollectGroupDevices(out, groupName, idleOnly);
}
