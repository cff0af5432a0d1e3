// The process's connection to the phone agents, through which every script operation goes.
// Without a connection manager (the default) it reports no devices and counts every device as
// started; with one installed (SetConnectionManager) it forwards to it.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "protocol/connection_manager.h"

class MobileConnectionStub {
public:
    // Created on first use; checks that the protobuf runtime is the one the program was built
    // against. Lives until the process ends.
    static MobileConnectionStub* GetInstance();

    void ReportScript(const ScriptInfo& script, int action);
    int RunScript(const std::vector<std::string>& devices, const std::string& scriptRef, int action, int mode,
                  const std::string& uiText, const std::string& uiMd5);
    int RunScriptWithConfigs(const std::vector<std::string>& devices, const std::string& scriptRef,
                             int action, int mode, const std::vector<std::string>& uiFiles);
    void CollectGroupDevices(std::vector<DeviceRecord>* out, const std::string& groupName, bool idleOnly);

    // Installs (or, with nullptr, removes) the manager the operations go to. A call already
    // running keeps the manager it started with.
    void SetConnectionManager(std::shared_ptr<IConnectionManager> manager);
    std::shared_ptr<IConnectionManager> ConnectionManager();

    MobileConnectionStub(const MobileConnectionStub&) = delete;
    MobileConnectionStub& operator=(const MobileConnectionStub&) = delete;

private:
    MobileConnectionStub();
    ~MobileConnectionStub();

    int state_ = 0;                 // kept for the callers that read it; always 0
    CRITICAL_SECTION managerLock_;  // guards manager_
    CRITICAL_SECTION runLock_;      // one script run at a time
    std::shared_ptr<IConnectionManager> manager_;
};
