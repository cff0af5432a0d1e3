// The script store's update check against the stand-in script service as a real process: newer
// and equal versions, scripts the service no longer offers, the recommended scripts' batch, a
// failed, broken or stalled answer, and the quit signal.
#include <windows.h>

#include <atomic>
#include <fstream>

#include "common/folder_tree.h"
#include "common/main_log.h"
#include "common/program_dir.h"
#include "common/quit_signal.h"
#include "common/thread_start.h"
#include "scripts/script_update_check.h"
#include "scripts/update_check_flags.h"
#include "update_check_support.h"

namespace {

using namespace update_test;

constexpr int kWeb = 0, kLocal = 1, kQr = 2, kMarket = 3;

// The service's side: what GetScriptInfo and the recommendation list offer.
const char kFixtures[] = R"({
  "scripts": [
    {"Id": "101", "ScriptName": "a", "Version": "1.10", "DownloadUrl": "{base}/packages/101.kzsp"},
    {"Id": "102", "ScriptName": "b", "Version": "1.0", "DownloadUrl": "{base}/packages/102.kzsp"},
    {"Id": "104", "ScriptName": "d", "Version": "2.0"},
    {"Id": "105", "ScriptName": "e", "Version": "9.0", "DownloadUrl": "{base}/packages/105.kzsp"},
    {"Id": "106", "ScriptName": "f", "Version": "9.0", "DownloadUrl": "{base}/packages/106.kzsp"},
    {"Id": "107", "ScriptName": "g", "Version": "1.99.99.99", "DownloadUrl": "{base}/packages/107.kzsp"}
  ],
  "recommend": [
    {"Id": "201", "ScriptVersion": "1.10", "DownLoadUrl": "{base}/packages/201.kzsp"},
    {"Id": "202", "ScriptVersion": "2.0", "DownLoadUrl": "{base}/packages/202.kzsp"}
  ]
})";

// Installed: QR imports 101-107 (103 unknown to the service, 104 without a download address), a
// local and a market script whose ids the service knows, a QR import without id, and the
// recommended scripts 201-203 (203 not in the service's list).
const std::vector<StoredScript> kInstalled = {
    {"qr newer", "U-101", kQr, 101, "1.9"},
    {"qr equal", "U-102", kQr, 102, "1.0.0"},
    {"qr withdrawn", "U-103", kQr, 103, "1.0"},
    {"qr newer without address", "U-104", kQr, 104, "1.0"},
    {"local with id", "U-105", kLocal, 105, "1.0"},
    {"market", "U-106", kMarket, 106, "1.0"},
    {"qr older", "U-107", kQr, 107, "2"},
    {"qr without id", "U-108", kQr, -1, "1.0"},
    {"web newer", "U-201", kWeb, 201, "1.9"},
    {"web equal", "U-202", kWeb, 202, "2.0"},
    {"web unknown", "U-203", kWeb, 203, "1.0"},
};

std::vector<std::string> Endpoints(const std::vector<ScriptServiceProcess::Request>& requests) {
    std::vector<std::string> names;
    for (const auto& request : requests) names.push_back(request.endpoint + " " + request.data);
    return names;
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Service().port(), 0);
        ASSERT_TRUE(Service().Reset());
        WriteFixtures(kFixtures);
        AimAtService();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        programDir_ = FreshFolder("case-" + name);
        userDir_ = programDir_ + "ProgramData\\Fennix\\";
    }

    // A store over the installed scripts, each with its package files.
    std::unique_ptr<CScriptManager> Store(const std::vector<StoredScript>& scripts = kInstalled) {
        WriteScriptList(programDir_, scripts);
        auto store = std::make_unique<CScriptManager>(programDir_, userDir_);
        MakeFolderTree(store->localScriptDir());
        for (const StoredScript& script : scripts)
            WritePackageFiles(script.type == kLocal ? store->localScriptDir() : userDir_, script.uuid);
        return store;
    }

    std::string Base() const { return Service().Base(); }
    bool PackageFilesExist(const std::string& uuid) const {
        return FileExists(userDir_ + uuid + ".kzsp") && FileExists(userDir_ + uuid + ".uip");
    }

    std::string programDir_;
    std::string userDir_;
};

TEST_F(UpdateCheckTest, EachScriptGetsTheServiceVerdict) {
    auto store = Store();
    store->CheckScriptUpdat();

    // What the service was asked, in list order: QR imports one by one, the recommended ones in
    // one batch (its data deciphered by the service); local, market and id-less scripts not at all.
    EXPECT_EQ(Endpoints(Service().Requests()),
              (std::vector<std::string>{"GetScriptInfo {\"ScriptId\":\"101\"}", "GetScriptInfo {\"ScriptId\":\"102\"}",
                                        "GetScriptInfo {\"ScriptId\":\"103\"}", "GetScriptInfo {\"ScriptId\":\"104\"}",
                                        "GetScriptInfo {\"ScriptId\":\"107\"}",
                                        "DES_GetRecommendScriptVersion {\"ids\":\"201,202,203\"}"}));

    struct Expected {
        const char* uuid;
        bool updateAvailable;
        bool unavailable;
        std::string newVersion;
        std::string downloadUrl;
        bool packageKept;
    };
    const Expected expected[] = {
        {"U-101", true, false, "1.10", Base() + "/packages/101.kzsp", true},  // 1.10 is newer than 1.9
        {"U-102", false, false, "", "", true},                                // 1.0 equals 1.0.0
        {"U-103", false, true, "", "", false},                                // withdrawn: files removed
        {"U-104", false, false, "", "", true},                                // no address to update from
        {"U-105", false, false, "", "", true},                                // local: not checked
        {"U-106", false, false, "", "", true},                                // market: its own check
        {"U-107", false, false, "", "", true},                                // 1.99.99.99 is older than 2
        {"U-108", false, false, "", "", true},
        // The batch answer sets the flag from the comparison and always takes the address.
        {"U-201", true, false, "", Base() + "/packages/201.kzsp", true},
        {"U-202", false, false, "", Base() + "/packages/202.kzsp", true},
        {"U-203", false, false, "", "", true},
    };
    for (const Expected& e : expected) {
        const ScriptInfo info = Find(*store, e.uuid);
        EXPECT_EQ(info.updateAvailable, e.updateAvailable) << e.uuid;
        EXPECT_EQ(info.unavailable, e.unavailable) << e.uuid;
        EXPECT_EQ(info.newVersion, e.newVersion) << e.uuid;
        EXPECT_EQ(info.downloadUrl, e.downloadUrl) << e.uuid;
        const std::string folder = std::string(e.uuid) == "U-105" ? store->localScriptDir() : userDir_;
        EXPECT_EQ(FileExists(folder + e.uuid + ".kzsp"), e.packageKept) << e.uuid;
        EXPECT_EQ(FileExists(folder + e.uuid + ".uip"), e.packageKept) << e.uuid;
    }
    // The check changes nothing that is stored: versions stay what is installed.
    EXPECT_EQ(Find(*store, "U-101").Version, "1.9");
}

TEST_F(UpdateCheckTest, OnlyRecommendedScriptsMakeOnlyTheBatchRequest) {
    auto store = Store({{"web", "U-201", kWeb, 201, "1.0"}, {"local", "U-1", kLocal, -1, ""}});
    store->CheckScriptUpdat();
    EXPECT_EQ(Endpoints(Service().Requests()),
              (std::vector<std::string>{"DES_GetRecommendScriptVersion {\"ids\":\"201\"}"}));
    EXPECT_TRUE(Find(*store, "U-201").updateAvailable);

    // Nothing with an id: no request at all.
    ASSERT_TRUE(Service().Reset());
    auto quiet = Store({{"local", "U-1", kLocal, -1, ""}, {"qr", "U-2", kQr, -1, "1.0"}});
    quiet->CheckScriptUpdat();
    EXPECT_TRUE(Service().Requests().empty());
}

TEST_F(UpdateCheckTest, FailedBatchIsLoggedWithItsCode) {
    LogScope log;
    ASSERT_TRUE(CMainLog::Get() && CMainLog::Get()->Enabled());
    auto store = Store({{"web", "U-201", kWeb, 201, "1.0"}, {"qr", "U-101", kQr, 101, "1.0"}});

    // A refused status: the status is the code.
    ASSERT_TRUE(Service().SetFault("DES_GetRecommendScriptVersion", "status", "500"));
    store->CheckScriptUpdat();
    ASSERT_TRUE(log.WaitFor("CheckScriptUpdat fail 500")) << log.Text();
    EXPECT_FALSE(Find(*store, "U-201").updateAvailable);
    EXPECT_TRUE(Find(*store, "U-101").updateAvailable);  // the public service answered

    // Nobody listening: libcurl's "couldn't connect" (7).
    ServiceSettings closed = ServiceSettingsOfProgram();
    closed.addresses.enterpriseService = "http://127.0.0.1:1";
    UseServiceSettings(closed);
    store->CheckScriptUpdat();
    ASSERT_TRUE(log.WaitFor("CheckScriptUpdat fail 7")) << log.Text();
    EXPECT_FALSE(Find(*store, "U-201").updateAvailable);

    // A failed GetScriptInfo leaves no line.
    AimAtService();
    ASSERT_TRUE(Service().SetFault("GetScriptInfo", "status", "503"));
    ASSERT_TRUE(Service().SetFault("DES_GetRecommendScriptVersion", "status", "404"));
    store->CheckScriptUpdat();
    ASSERT_TRUE(log.WaitFor("CheckScriptUpdat fail 404"));
    const std::string text = log.Text();
    size_t lines = 0;
    for (size_t at = 0; (at = text.find("CheckScriptUpdat fail", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 3u) << text;  // 500, 7 and 404: the refused GetScriptInfo left none
}

TEST_F(UpdateCheckTest, BrokenAnswersChangeNothing) {
    struct Case {
        const char* endpoint;
        const char* mode;
        const char* value;
    };
    const Case cases[] = {
        {"*", "big", ""},   {"*", "html", ""},         {"*", "truncated", ""},
        {"*", "empty", ""}, {"*", "status", "404"},    {"*", "numbers", ""},
        // The public service has no cipher: a foreign one breaks only the enterprise answer.
        {"DES_GetRecommendScriptVersion", "badcipher", ""},
    };
    const std::vector<StoredScript> scripts = {
        {"qr newer", "U-101", kQr, 101, "1.9"}, {"qr withdrawn", "U-103", kQr, 103, "1.0"},
        {"web newer", "U-201", kWeb, 201, "1.9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const bool publicBroken = std::string(c.endpoint) == "*";
        ASSERT_TRUE(Service().Reset());
        ASSERT_TRUE(Service().SetFault(c.endpoint, c.mode, c.value));
        auto store = Store(scripts);
        store->CheckScriptUpdat();
        EXPECT_EQ(Service().Requests().size(), 3u);
        EXPECT_FALSE(Find(*store, "U-201").updateAvailable);
        EXPECT_EQ(Find(*store, "U-201").downloadUrl, "");
        if (publicBroken) {
            EXPECT_FALSE(Find(*store, "U-101").updateAvailable);
            EXPECT_EQ(Find(*store, "U-101").downloadUrl, "");
            EXPECT_TRUE(PackageFilesExist("U-101"));
        }
        // Texts as numbers leave the answer about 103 a whole "no such script" (it has no text).
        if (publicBroken && std::string(c.mode) != "numbers") {
            EXPECT_FALSE(Find(*store, "U-103").unavailable);
            EXPECT_TRUE(PackageFilesExist("U-103"));
        }
    }
}

TEST_F(UpdateCheckTest, VersionOfAnotherKindIsNoWithdrawal) {
    WriteFixtures(R"({"scripts": [{"Id": "101", "Version": 2}, {"Id": "102", "Version": null},
                                  {"Id": "103", "Version": ["2.0"]}]})");
    auto store = Store({{"a", "U-101", kQr, 101, "1.0"}, {"b", "U-102", kQr, 102, "1.0"},
                        {"c", "U-103", kQr, 103, "1.0"}});
    store->CheckScriptUpdat();
    EXPECT_FALSE(Find(*store, "U-101").unavailable);
    EXPECT_TRUE(PackageFilesExist("U-101"));
    EXPECT_TRUE(Find(*store, "U-102").unavailable);  // null: no version offered
    EXPECT_FALSE(PackageFilesExist("U-102"));
    EXPECT_FALSE(Find(*store, "U-103").unavailable);
    EXPECT_FALSE(Find(*store, "U-103").updateAvailable);
}

TEST_F(UpdateCheckTest, StalledAnswerEndsWithTheClientsTimeOut) {
    // A short time-out for this test; the service holds the first answer without sending a byte.
    AimAtService(3000);
    ASSERT_TRUE(Service().SetFault("GetScriptInfo", "stall", "", 0, 1));
    auto store = Store({{"stalled", "U-101", kQr, 101, "1.9"}, {"next", "U-107", kQr, 107, "1.0"},
                        {"web", "U-201", kWeb, 201, "1.9"}});
    const ULONGLONG start = GetTickCount64();
    store->CheckScriptUpdat();
    // It ended, no sooner than the time-out, and the check went on with the other scripts.
    EXPECT_GE(GetTickCount64() - start, 2500u);
    EXPECT_FALSE(Find(*store, "U-101").updateAvailable);
    EXPECT_TRUE(Find(*store, "U-107").updateAvailable);
    EXPECT_TRUE(Find(*store, "U-201").updateAvailable);
    EXPECT_EQ(Service().Requests().size(), 3u);
}

TEST_F(UpdateCheckTest, QuitSignalStopsTheCheck) {
    std::vector<StoredScript> many;
    for (int i = 0; i < 6; ++i) many.push_back({"qr", "U-" + std::to_string(i), kQr, 101, "1.0"});
    many.push_back({"web", "U-201", kWeb, 201, "1.9"});
    auto store = Store(many);
    QuitSignal::Create();

    // Raised before the check: nothing is asked.
    QuitSignal::Raise();
    store->CheckScriptUpdat();
    EXPECT_TRUE(Service().Requests().empty());
    QuitSignal::Destroy();

    // Raised while the service answers slowly: the check ends after the request under way.
    QuitSignal::Create();
    ASSERT_TRUE(Service().SetFault("GetScriptInfo", "slow", "", 1000));
    std::atomic<bool> ended{false};
    CHandle thread = StartThread([&] {
        store->CheckScriptUpdat();
        ended = true;
        return 0u;
    });
    ASSERT_TRUE(thread.IsOpen());
    for (int i = 0; i < 600 && Service().Requests().empty(); ++i) Sleep(20);
    ASSERT_FALSE(Service().Requests().empty());
    QuitSignal::Raise();
    ASSERT_EQ(WaitForSingleObject(thread.Get(), 60000), WAIT_OBJECT_0);
    EXPECT_TRUE(ended);
    const auto requests = Service().Requests();
    EXPECT_LE(requests.size(), 2u);
    for (const auto& request : requests) EXPECT_EQ(request.endpoint, "GetScriptInfo");
    EXPECT_FALSE(Find(*store, "U-201").updateAvailable);
    QuitSignal::Destroy();
}

}  // namespace
