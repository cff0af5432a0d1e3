// CScripActionThread and CAddDelScriptThread with a phone connection of the test's own behind the
// stub: what the connection is handed, the count of started devices in 3079, the check of a start
// against the script service (stand-in) first, and the report of an added or removed script.
#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/quit_signal.h"
#include "protocol/mobile_connection_stub.h"
#include "report_window.h"
#include "scripts/add_del_script_thread.h"
#include "scripts/script_action_thread.h"
#include "scripts/script_manager.h"
#include "scripts/script_messages.h"
#include "update_check_support.h"
#include "worker_test_support.h"

namespace {

using namespace update_test;
using thread_test::ReportWindow;
using thread_test::WaitForWorkers;

// Takes every run, notes what it was handed, and says `failures` devices did not take it.
class FakeConnection : public IConnectionManager {
public:
    // One record per call. withConfigs tells which entry point was used; the UI text and md5 are
    // empty for config runs, and uiFiles is empty for plain ones.
    struct Run {
        bool withConfigs = false;
        std::vector<std::string> devices;
        std::string scriptRef;
        int action = 0, mode = 0;
        std::string uiText, uiMd5;
        std::vector<std::string> uiFiles;
    };
    // Returned by every run call. The worker reports the device count minus this value.
    int failures = 0;

    // Returns a copy under the lock, because worker threads append while the test reads.
    std::vector<Run> Runs() {
        std::lock_guard<std::mutex> guard(lock_);
        return runs_;
    }
    std::vector<std::pair<ScriptInfo, int>> Reports() {
        std::lock_guard<std::mutex> guard(lock_);
        return reports_;
    }

    void ReportScript(const ScriptInfo& script, int action) override {
        std::lock_guard<std::mutex> guard(lock_);
        reports_.emplace_back(script, action);
    }
    int RunScript(const std::vector<std::string>& devices, const std::string& scriptRef, int action, int mode,
                  const std::string& uiText, const std::string& uiMd5) override {
        std::lock_guard<std::mutex> guard(lock_);
        runs_.push_back(Run{false, devices, scriptRef, action, mode, uiText, uiMd5, {}});
        return failures;
    }
    int RunScriptWithConfigs(const std::vector<std::string>& devices, const std::string& scriptRef, int action,
                             int mode, const std::vector<std::string>& uiFiles) override {
        std::lock_guard<std::mutex> guard(lock_);
        runs_.push_back(Run{true, devices, scriptRef, action, mode, "", "", uiFiles});
        return failures;
    }
    // Adds no devices; the tests here never depend on group lookups.
    void CollectGroupDevices(std::vector<DeviceRecord>*, const std::string&, bool) override {}

private:
    std::mutex lock_;
    std::vector<Run> runs_;
    std::vector<std::pair<ScriptInfo, int>> reports_;
};

// The fourth value in each script-list row below is the service id: -1 marks a local script, 101
// is in the service's fixture and 555 is not.
const char kLocalUuid[] = "11111111-2222-3333-4444-555555555555";
const char kQrUuid[] = "AAAAAAAA-2222-3333-4444-555555555555";
const char kGoneUuid[] = "BBBBBBBB-2222-3333-4444-555555555555";

class ActionWorkerTest : public ::testing::Test {
protected:
    // The quit signal exists before any worker starts, and the service is reset so each test sees
    // only its own requests.
    void SetUp() override {
        QuitSignal::Create();
        ASSERT_NE(Service().port(), 0);
        ASSERT_TRUE(Service().Reset());
        WriteFixtures(R"({"scripts": [{"Id": "101", "ScriptName": "qr", "Version": "1.0"}]})");
        AimAtService(3000);
        // The folder is named after the test, so tests never share script files.
        programDir_ = FreshFolder("action-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        WriteScriptList(programDir_, {{"local", kLocalUuid, 1, -1, "1.0"},
                                      {"qr", kQrUuid, 2, 101, "1.0"},
                                      {"withdrawn", kGoneUuid, 2, 555, "1.0"}});
        store_ = std::make_unique<CScriptManager>(programDir_, programDir_ + "user\\");
        connection_ = std::make_shared<FakeConnection>();
        // The stub is one object for the process, so every worker started in this test reaches
        // this fake.
        MobileConnectionStub::GetInstance()->SetConnectionManager(connection_);
    }
    // Workers are waited for before the connection is cleared and the quit signal destroyed, so
    // none runs against a cleared stub.
    void TearDown() override {
        EXPECT_TRUE(WaitForWorkers());
        MobileConnectionStub::GetInstance()->SetConnectionManager(nullptr);
        QuitSignal::Destroy();
    }

    // Builds a start for devices dev0 to devN-1. The reference, mode, UI text and md5 are
    // arbitrary values that the tests check arrive unchanged.
    CScripActionThread::Request Start(const std::string& uuid, size_t devices) {
        CScripActionThread::Request request;
        for (size_t i = 0; i < devices; ++i) request.devices.push_back("dev" + std::to_string(i));
        request.scriptRef = uuid + "name of the script";
        request.action = kScriptActionStart;
        request.mode = 4;
        request.uiText = "ui text";
        request.uiMd5 = "0123456789abcdef0123456789abcdef";
        return request;
    }

    std::string programDir_;
    std::unique_ptr<CScriptManager> store_;
    std::shared_ptr<FakeConnection> connection_;
};

}  // namespace

// Five devices with two failures reported back.
TEST_F(ActionWorkerTest, StartedDevicesAreTheDevicesMinusTheConnectionsFailures) {
    connection_->failures = 2;
    ReportWindow window;
    ASSERT_TRUE(CScripActionThread::Start(window.hwnd(), Start(kLocalUuid, 5), *store_));
    ASSERT_TRUE(window.WaitForMessages(1));
    EXPECT_EQ(script_messages::kScriptActionDone, window.received()[0].message);
    EXPECT_EQ(static_cast<WPARAM>(kScriptActionStart), window.received()[0].wParam);
    // 5 - 2 = 3 devices counted as started.
    EXPECT_EQ(3, window.received()[0].lParam);
    const auto runs = connection_->Runs();
    ASSERT_EQ(1u, runs.size());
    EXPECT_FALSE(runs[0].withConfigs);
    EXPECT_EQ((std::vector<std::string>{"dev0", "dev1", "dev2", "dev3", "dev4"}), runs[0].devices);
    EXPECT_EQ(std::string(kLocalUuid) + "name of the script", runs[0].scriptRef);
    EXPECT_EQ(4, runs[0].mode);
    EXPECT_EQ("ui text", runs[0].uiText);
    EXPECT_EQ("0123456789abcdef0123456789abcdef", runs[0].uiMd5);
    // A local script without a service id is not asked about.
    EXPECT_TRUE(Service().Requests().empty());
}

// Setting uiFiles sends the run to RunScriptWithConfigs. With no failures, the count equals the
// two devices.
TEST_F(ActionWorkerTest, PerDeviceUiFilesGoToTheRunWithConfigurations) {
    CScripActionThread::Request request = Start(kLocalUuid, 2);
    request.uiFiles = {"a.uip", "b.uip"};
    ReportWindow window;
    ASSERT_TRUE(CScripActionThread::Start(window.hwnd(), request, *store_));
    ASSERT_TRUE(window.WaitForMessages(1));
    EXPECT_EQ(2, window.received()[0].lParam);
    const auto runs = connection_->Runs();
    ASSERT_EQ(1u, runs.size());
    EXPECT_TRUE(runs[0].withConfigs);
    EXPECT_EQ((std::vector<std::string>{"a.uip", "b.uip"}), runs[0].uiFiles);
}

// The qr script's id 101 is in the service's fixture, so one GetScriptInfo request comes before
// the run.
TEST_F(ActionWorkerTest, AStartIsCheckedWithTheServiceFirst) {
    {
        ReportWindow window;
        ASSERT_TRUE(CScripActionThread::Start(window.hwnd(), Start(kQrUuid, 3), *store_));
        ASSERT_TRUE(window.WaitForMessages(1));
        EXPECT_EQ(3, window.received()[0].lParam);
        ASSERT_EQ(1u, Service().Requests().size());
        EXPECT_EQ("GetScriptInfo", Service().Requests()[0].endpoint);
    }
    // A script the service no longer knows does not start, and nothing is reported.
    ReportWindow window;
    // No message arrives here, so the test waits for the worker to end and then pumps to catch any
    // late post.
    ASSERT_TRUE(CScripActionThread::Start(window.hwnd(), Start(kGoneUuid, 3), *store_));
    ASSERT_TRUE(WaitForWorkers());
    window.Pump(100);
    EXPECT_TRUE(window.received().empty());
    // Still only the run from the first block.
    EXPECT_EQ(1u, connection_->Runs().size());
    // Another action (a stop) is not checked.
    CScripActionThread::Request stop = Start(kGoneUuid, 3);
    // The stop is run without a service check, and its action comes back in wParam.
    stop.action = 2;
    ASSERT_TRUE(CScripActionThread::Start(window.hwnd(), stop, *store_));
    ASSERT_TRUE(window.WaitForMessages(1));
    EXPECT_EQ(2u, window.received()[0].wParam);
    EXPECT_EQ(3, window.received()[0].lParam);
}

// With no connection set, the stub counts all five devices as started.
TEST_F(ActionWorkerTest, TheStubAloneCountsEveryDeviceAsStarted) {
    MobileConnectionStub::GetInstance()->SetConnectionManager(nullptr);
    ReportWindow window;
    ASSERT_TRUE(CScripActionThread::Start(window.hwnd(), Start(kLocalUuid, 5), *store_));
    ASSERT_TRUE(window.WaitForMessages(1));
    EXPECT_EQ(5, window.received()[0].lParam);
}

// Each Start takes its own copy: the rename after the first Start reaches only the second report.
TEST_F(ActionWorkerTest, AddedAndRemovedScriptsAreReportedWithACopyOfTheRecord) {
    ScriptInfo script;
    script.ScriptName = "reported";
    script.UUID = kLocalUuid;
    script.WebID = 42;
    ASSERT_TRUE(CAddDelScriptThread::Start(script, kScriptNoticeAdded));
    script.ScriptName = "changed at once by the caller";
    ASSERT_TRUE(CAddDelScriptThread::Start(script, kScriptNoticeDeleted));
    ASSERT_TRUE(WaitForWorkers());
    auto reports = connection_->Reports();
    ASSERT_EQ(2u, reports.size());
    // The two workers may report in either order.
    if (reports[0].second != kScriptNoticeAdded) std::swap(reports[0], reports[1]);
    EXPECT_EQ(kScriptNoticeAdded, reports[0].second);
    EXPECT_EQ("reported", reports[0].first.ScriptName);
    EXPECT_EQ(42, reports[0].first.WebID);
    EXPECT_EQ(kScriptNoticeDeleted, reports[1].second);
    EXPECT_EQ("changed at once by the caller", reports[1].first.ScriptName);
}
