// What stands behind MobileConnectionStub when the program talks to real phone agents. The stub
// forwards its four operations to the installed manager; without one it answers on its own.
#pragma once

#include <string>
#include <vector>

#include "protocol/device_record.h"
#include "protocol/script_info.h"

// Actions of a script operation and of a script notice.
constexpr int kScriptActionStart = 1;
constexpr int kScriptNoticeAdded = 0;
constexpr int kScriptNoticeDeleted = 1;

class IConnectionManager {
public:
    virtual ~IConnectionManager() = default;

    // A script was installed (action 0) or removed (action 1).
    virtual void ReportScript(const ScriptInfo& script, int action) = 0;
    // Hands the script to each device (keys), with one UI text for all; returns how many devices
    // did not take it. May block for a bounded time: call from a worker thread.
    virtual int RunScript(const std::vector<std::string>& devices, const std::string& scriptRef, int action,
                          int mode, const std::string& uiText, const std::string& uiMd5) = 0;
    // The same with one UI file per device, in device order.
    virtual int RunScriptWithConfigs(const std::vector<std::string>& devices, const std::string& scriptRef,
                                     int action, int mode, const std::vector<std::string>& uiFiles) = 0;
    // Appends the listed devices of a group ("全部设备": every group); with idleOnly only idle ones.
    virtual void CollectGroupDevices(std::vector<DeviceRecord>* out, const std::string& groupName,
                                     bool idleOnly) = 0;
};
