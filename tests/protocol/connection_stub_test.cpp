// The connection stub: without a connection manager no device is ever listed and every device
// counts as started; with one installed the four operations reach it with their arguments.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "protocol/mobile_connection_stub.h"

namespace {

class RecordingManager : public IConnectionManager {
public:
    void ReportScript(const ScriptInfo& script, int action) override {
        calls.push_back("report " + script.UUID + " " + std::to_string(action));
    }
    // Only the number of devices is recorded, not their names. The 2 it returns must reach the
    // caller unchanged.
    int RunScript(const std::vector<std::string>& devices, const std::string& scriptRef, int action, int mode,
                  const std::string& uiText, const std::string& uiMd5) override {
        calls.push_back("run " + std::to_string(devices.size()) + " " + scriptRef + " " +
                        std::to_string(action) + " " + std::to_string(mode) + " " + uiText + " " + uiMd5);
        return 2;
    }
    int RunScriptWithConfigs(const std::vector<std::string>& devices, const std::string& scriptRef,
                             int action, int mode, const std::vector<std::string>& uiFiles) override {
        // Only the last configuration file goes into the record, so the test passes five names and
        // expects just "e.uip".
        calls.push_back("configs " + std::to_string(devices.size()) + " " + scriptRef + " " +
                        std::to_string(action) + " " + std::to_string(mode) + " " + uiFiles.back());
        return 1;
    }
    // Adds one record keyed "k1", so the test can see the manager's output arrive in the caller's
    // vector.
    void CollectGroupDevices(std::vector<DeviceRecord>* out, const std::string& groupName,
                             bool idleOnly) override {
        calls.push_back("collect " + groupName + " " + std::to_string(idleOnly));
        DeviceRecord record;
        record.deviceKey = "k1";
        record.listed = true;
        out->push_back(record);
    }
    std::vector<std::string> calls;
};

class ConnectionStub : public ::testing::Test {
protected:
    // GetInstance hands every test the same object, so a manager left installed would leak into
    // later tests. Clearing it here keeps each test starting with no manager.
    void TearDown() override { MobileConnectionStub::GetInstance()->SetConnectionManager(nullptr); }
    const std::vector<std::string> fiveDevices{"d1", "d2", "d3", "d4", "d5"};
};

TEST_F(ConnectionStub, OneInstanceForTheProcess) {
    EXPECT_EQ(MobileConnectionStub::GetInstance(), MobileConnectionStub::GetInstance());
    EXPECT_EQ(nullptr, MobileConnectionStub::GetInstance()->ConnectionManager());
}

// With no manager, RunScript must return 0 failures, so 5 devices minus 0 failures gives 5. The
// script reference mixes 36 ASCII bytes with non-ASCII text.
TEST_F(ConnectionStub, WithoutManagerEveryDeviceCountsAsStarted) {
    auto* stub = MobileConnectionStub::GetInstance();
    // The caller reports the device count minus the failures.
    const int failed = stub->RunScript(fiveDevices, std::string(36, 'a') + "脚本", 1, 4, "{}",
                                       "99914b932bd37a50b983c5e7c90ae93b");
    EXPECT_EQ(5, static_cast<int>(fiveDevices.size()) - failed);
    const std::vector<std::string> uiFiles(5, "C:\\x.uip");
    EXPECT_EQ(0, stub->RunScriptWithConfigs(fiveDevices, std::string(36, 'a'), 1, 4, uiFiles));
}

// Covers non-ASCII names, the empty name and a plain name, each with both idleOnly values.
TEST_F(ConnectionStub, WithoutManagerNoGroupHasDevices) {
    auto* stub = MobileConnectionStub::GetInstance();
    for (const char* group : {"全部设备", "分组1", "", "default"}) {
        for (bool idleOnly : {true, false}) {
            std::vector<DeviceRecord> devices;
            stub->CollectGroupDevices(&devices, group, idleOnly);
            EXPECT_TRUE(devices.empty()) << group;
        }
    }
    stub->CollectGroupDevices(nullptr, "全部设备", true);  // no list: nothing to fill, no crash
}

// Two reports are made with no manager installed.
TEST_F(ConnectionStub, WithoutManagerReportScriptDoesNothing) {
    auto* stub = MobileConnectionStub::GetInstance();
    ScriptInfo script;
    script.UUID = "u";
    stub->ReportScript(script, 0);
    stub->ReportScript(script, 1);
    // Installing a manager afterwards shows that nothing was kept for it.
    auto manager = std::make_shared<RecordingManager>();
    stub->SetConnectionManager(manager);
    EXPECT_TRUE(manager->calls.empty());
}

// The recorded calls must match, in order, the calls made on the stub, and the manager's return
// values must reach the caller unchanged.
TEST_F(ConnectionStub, InstalledManagerGetsEveryOperation) {
    auto* stub = MobileConnectionStub::GetInstance();
    auto manager = std::make_shared<RecordingManager>();
    stub->SetConnectionManager(manager);
    ScriptInfo script;
    script.UUID = "u-1";
    stub->ReportScript(script, 1);
    EXPECT_EQ(2, stub->RunScript(fiveDevices, "ref", 1, 4, "ui", "md5"));
    EXPECT_EQ(1, stub->RunScriptWithConfigs(fiveDevices, "ref", 1, 4, {"a", "b", "c", "d", "e.uip"}));
    std::vector<DeviceRecord> devices;
    stub->CollectGroupDevices(&devices, "全部设备", true);
    ASSERT_EQ(1u, devices.size());
    EXPECT_EQ("k1", devices[0].deviceKey);
    const std::vector<std::string> expected = {"report u-1 1", "run 5 ref 1 4 ui md5",
                                               "configs 5 ref 1 4 e.uip",
                                               std::string("collect ") + "全部设备" + " 1"};
    EXPECT_EQ(expected, manager->calls);

    // After removing the manager, the stub falls back to its empty result. The manager's log stays
    // at its four entries, which shows nothing more was forwarded.
    stub->SetConnectionManager(nullptr);
    devices.clear();
    stub->CollectGroupDevices(&devices, "全部设备", true);
    EXPECT_TRUE(devices.empty());
    EXPECT_EQ(4u, manager->calls.size());
}

}  // namespace
