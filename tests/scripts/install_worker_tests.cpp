// The workers that install packages, against the stand-in script service (packages and market
// records) and the HTTP test server (a download cut half way), with real stores in a scratch
// folder and a real receiving window: the QR import (3109), the market download (3142) and the
// local update (3137, sent), each installed, refused, failed in the download and failed in the
// install; the store and the market records checked after each; nothing reported to a window that
// closed, nothing left in temp\.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "common/quit_signal.h"
#include "common/window_post.h"
#include "http_test_support.h"
#include "import_test_support.h"
#include "report_window.h"
#include "scripts/install_threads.h"
#include "scripts/market_download_store.h"
#include "scripts/script_manager.h"
#include "scripts/script_messages.h"
#include "scripts/task_manager.h"
#include "update_check_support.h"
#include "worker_test_support.h"
#include "zip_maker.h"

namespace {

using namespace update_test;
using import_test::BoxWatcher;
using thread_test::ReportWindow;
using thread_test::WaitForWorkers;

// Written as face.uip into every package the service offers; the QR test reads it back from the
// user folder.
const char kPackageUi[] = "ui of the package";

zip_test::ZipEntry Entry(const std::string& name, const std::string& content) {
    zip_test::ZipEntry entry;
    entry.rawName = name;
    entry.content = content;
    return entry;
}

// A package as the service offers it: a script and its UI description.
std::string PackageBytes(const std::string& folder, const std::string& script) {
    // MakeZip writes to a path, so the archive is built on disk, read back as bytes and deleted.
    const std::string path = folder + "made.kzsp";
    EXPECT_TRUE(zip_test::MakeZip(path, {Entry("main.lc", script), Entry("face.uip", kPackageUi)}));
    const std::string bytes = ReadFile(path);
    DeleteFileA(path.c_str());
    return bytes;
}

// "{stall}" is replaced in SetUp. 302 points at a package that is never written, 303 at a stalling
// route that cuts the download, and 304 at a package that is plain text.
std::string Fixtures() {
    return R"({"scripts": [{"Id": "101", "ScriptName": "qr", "Version": "1.2.0", "DownloadUrl": "{base}/packages/101.kzsp"}],
      "market": [
        {"ScriptId": "301", "ScriptName": "market one", "ScriptVersion": "3.0.1", "Phones": "all", "Author": "a",
         "DownLoadUrl": "{base}/packages/301.kzsp", "PlatformType": "2", "IsDel": "0"},
        {"ScriptId": "302", "ScriptName": "broken", "ScriptVersion": "1.0", "DownLoadUrl": "{base}/packages/none.kzsp"},
        {"ScriptId": "303", "ScriptName": "cut", "ScriptVersion": "1.0", "DownLoadUrl": "{stall}"},
        {"ScriptId": "304", "ScriptName": "not a zip", "ScriptVersion": "1.0", "DownLoadUrl": "{base}/packages/text.kzsp"}
      ]})";
}

class InstallWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_TEST_SERVER();
        QuitSignal::Create();
        ASSERT_NE(Service().port(), 0);
        ASSERT_TRUE(Service().Reset());
        std::string fixtures = Fixtures();
        // 7 is the length of "{stall}". The stall lasts 1 s, so the cut download ends quickly.
        fixtures.replace(fixtures.find("{stall}"), 7, http_test::ServerUrl("/stall?seconds=1"));
        WriteFixtures(fixtures);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        programDir_ = FreshFolder("install-" + name);
        WritePackageFixture("101.kzsp", PackageBytes(programDir_, "qr script v2"));
        WritePackageFixture("301.kzsp", PackageBytes(programDir_, "market script"));
        WritePackageFixture("text.kzsp", "this is no zip archive");
        AimAtService(3000);
        // One local script, so the store starts with one entry. A store that is unchanged holds 1,
        // and a single install makes it 2.
        WriteScriptList(programDir_, {{"local one", "U-LOCAL", 1, -1, "1.0"}});
        // Here the user script folder is under the program folder, unlike PackageStoreTest, which
        // goes through ProgramData.
        store_ = std::make_unique<CScriptManager>(programDir_, programDir_ + "user\\");
        tasks_ = std::make_unique<CTaskManager>(programDir_, *store_);
        market_ = std::make_unique<MarketDownloadStore>(programDir_, *store_);
        // Both stores are attached only after all three objects exist, because each was built on a
        // reference to the store.
        store_->AttachTaskStore(tasks_.get());
        store_->AttachMarketStore(market_.get());
        connection_ = import_test::RecordingConnection::Install();
    }
    void TearDown() override {
        // Workers are waited for before the recorder is removed, so a late report still reaches
        // it. The temp checks then cover every test's downloads.
        EXPECT_TRUE(WaitForWorkers());
        import_test::RecordingConnection::Uninstall();
        DeleteLiveScriptThreads();
        QuitSignal::Destroy();
        EXPECT_EQ(0u, OutstandingPosts());
        // Every download's work file went, whatever came of it.
        EXPECT_FALSE(FileExists(programDir_ + "temp\\101.kzsp"));
        EXPECT_FALSE(FileExists(programDir_ + "temp\\301.kzsp"));
    }

    // Runs the QR import worker and returns its message (a failed test when none came).
    thread_test::Received QrImport(const CImportQRScripThread::Request& request, std::vector<std::string>* boxes = nullptr) {
        // The watcher starts before the worker so a box it shows early is seen, and it stops only
        // after the worker is gone.
        ReportWindow window;
        BoxWatcher watcher;
        EXPECT_TRUE(CImportQRScripThread::Start(window.hwnd(), request, *store_));
        EXPECT_TRUE(window.WaitForMessages(1));
        EXPECT_TRUE(WaitForWorkers());
        // Pumping a little longer gives a stray second message the chance to arrive, so the check
        // for exactly one message means something.
        window.Pump(50);
        const std::vector<std::string> seen = watcher.StopTexts();
        if (boxes != nullptr) *boxes = seen;
        EXPECT_EQ(1u, window.received().size());
        // When no message came, the 99s make the caller's checks fail instead of reading an empty
        // vector.
        return window.received().empty() ? thread_test::Received{0, 99, 99, false} : window.received()[0];
    }

    thread_test::Received ShareDownload(const MarketRecord& record, bool update, std::vector<std::string>* boxes = nullptr) {
        ReportWindow window;
        BoxWatcher watcher;
        // 7 is the tag the worker must hand back as lParam.
        EXPECT_TRUE(CDownloadShareScriptThread::Start(window.hwnd(), record, update, 7, *store_, *market_));
        EXPECT_TRUE(window.WaitForMessages(1));
        EXPECT_TRUE(WaitForWorkers());
        window.Pump(50);
        const std::vector<std::string> seen = watcher.StopTexts();
        if (boxes != nullptr) *boxes = seen;
        EXPECT_EQ(1u, window.received().size());
        return window.received().empty() ? thread_test::Received{0, 99, 99, false} : window.received()[0];
    }

    size_t RequestsTo(const std::string& endpoint) {
        size_t count = 0;
        for (const auto& request : Service().Requests()) count += request.endpoint == endpoint ? 1 : 0;
        return count;
    }

    // The script with this WebID (a failed test when there is none).
    ScriptInfo ByWebId(int webId) {
        // Linear search over a copy of the list. A missing WebID fails the test but returns an
        // empty script, so the test goes on.
        for (const ScriptInfo& script : store_->GetScriptList())
            if (script.WebID == webId) return script;
        ADD_FAILURE() << "no script with WebID " << webId;
        return ScriptInfo();
    }

    std::string programDir_;
    std::unique_ptr<CScriptManager> store_;
    std::unique_ptr<CTaskManager> tasks_;
    std::unique_ptr<MarketDownloadStore> market_;
    std::shared_ptr<import_test::RecordingConnection> connection_;
};

// Tag 5 must come back as lParam. The id "101" matches the served package and WebID.
CImportQRScripThread::Request QrRequest(const std::string& url, const std::string& version, bool force) {
    CImportQRScripThread::Request request;
    request.downloadUrl = url;
    request.scriptId = "101";
    request.version = version;
    request.scriptName = "qr";
    request.qrImport = true;
    request.force = force;
    request.tag = 5;
    return request;
}

}  // namespace

TEST_F(InstallWorkerTest, QrImportInstallsOnceThenFindsItInstalledAndTheUpdateButtonReplacesIt) {
    const std::string url = Service().Base() + "/packages/101.kzsp";
    thread_test::Received got = QrImport(QrRequest(url, "1.2.0", false));
    EXPECT_EQ(script_messages::kQrImportDone, got.message);
    EXPECT_EQ(static_cast<WPARAM>(kQrImportInstalled), got.wParam);
    EXPECT_EQ(5, got.lParam);
    const ScriptInfo installed = ByWebId(101);
    EXPECT_EQ("qr", installed.ScriptName);
    EXPECT_EQ(static_cast<int>(ScriptType::QrImport), installed.Type);
    EXPECT_EQ("1.2.0", installed.Version);
    EXPECT_EQ(installed.UUID, installed.FileName);
    // 36 characters is the hyphenated UUID text form. The test requires FileName to equal the
    // UUID.
    EXPECT_EQ(36u, installed.UUID.size());
    EXPECT_EQ(kPackageUi, ReadFile(programDir_ + "user\\" + installed.UUID + ".uip"));
    // Exactly one package request proves the install downloaded once.
    EXPECT_EQ(1u, RequestsTo("packages"));
    EXPECT_EQ(0u, RequestsTo("DES_SetRecommendScriptCount")) << "a QR import is not counted";
    // The phone connection hears of the new script from a worker of its own.
    const auto reports = connection_->WaitForReports(1);
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(kScriptNoticeAdded, reports[0].action);
    EXPECT_EQ(installed.UUID, reports[0].script.UUID);
    EXPECT_EQ(101, reports[0].script.WebID);
    // The report must come from a thread other than the test thread.
    EXPECT_NE(GetCurrentThreadId(), reports[0].threadId);

    // The same version again: nothing is downloaded.
    ASSERT_TRUE(Service().Reset());
    got = QrImport(QrRequest(url, "1.2.0", false));
    EXPECT_EQ(static_cast<WPARAM>(kQrImportNotNewer), got.wParam);
    EXPECT_EQ(0u, RequestsTo("packages"));

    // The manager's update button (force, no version): the installed copy is replaced, not doubled.
    got = QrImport(QrRequest(url, "", true));
    EXPECT_EQ(static_cast<WPARAM>(kQrImportInstalled), got.wParam);
    EXPECT_EQ(1u, RequestsTo("packages"));
    EXPECT_EQ(2u, store_->GetScriptList().size());
    EXPECT_EQ(installed.UUID, ByWebId(101).UUID);
}

TEST_F(InstallWorkerTest, AnImportFromTheRecommendedListIsCountedAndTypedWeb) {
    CImportQRScripThread::Request request = QrRequest(Service().Base() + "/packages/101.kzsp", "1.2.0", false);
    // With qrImport false the script is typed Web and the recommended count is sent, carrying tag
    // 1.
    request.qrImport = false;
    request.tag = 1;
    const thread_test::Received got = QrImport(request);
    EXPECT_EQ(static_cast<WPARAM>(kQrImportInstalled), got.wParam);
    EXPECT_EQ(1, got.lParam);
    EXPECT_EQ(static_cast<int>(ScriptType::Web), ByWebId(101).Type);
    ASSERT_EQ(1u, RequestsTo("DES_SetRecommendScriptCount"));
    for (const auto& sent : Service().Requests())
        if (sent.endpoint == "DES_SetRecommendScriptCount") {
            EXPECT_EQ(R"({"id":"101","type":"1"})", sent.data);
        }
}

TEST_F(InstallWorkerTest, QrImportDownloadFailuresAndBrokenPackages) {
    struct Case {
        const char* what;
        std::string url;
        const char* mode;
        WPARAM result;
        bool box;
    };
    // mode names a fault of the service's packages endpoint, and an empty mode means none. Only
    // the two broken archives get past the download, fail in the install and show a box.
    const Case cases[] = {
        {"no such package", Service().Base() + "/packages/none.kzsp", "", kQrImportDownloadFailed, false},
        {"refused status", Service().Base() + "/packages/101.kzsp", "status", kQrImportDownloadFailed, false},
        {"no answer within the time-out", Service().Base() + "/packages/101.kzsp", "stall", kQrImportDownloadFailed, false},
        {"cut half way", http_test::ServerUrl("/stall?seconds=1"), "", kQrImportDownloadFailed, false},
        {"nobody listening", "http://127.0.0.1:1/x.kzsp", "", kQrImportDownloadFailed, false},
        {"not an address", "no address at all", "", kQrImportDownloadFailed, false},
        {"half a zip", Service().Base() + "/packages/101.kzsp", "truncated", kQrImportInstallFailed, true},
        {"not a zip", Service().Base() + "/packages/text.kzsp", "", kQrImportInstallFailed, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Service().Reset());
        if (*c.mode) {
            ASSERT_TRUE(Service().SetFault("packages", c.mode, "500")) << c.what;
        }
        std::vector<std::string> boxes;
        const thread_test::Received got = QrImport(QrRequest(c.url, "1.2.0", false), &boxes);
        EXPECT_EQ(c.result, got.wParam) << c.what;
        EXPECT_EQ(5, got.lParam) << c.what;
        EXPECT_EQ(c.box ? 1u : 0u, boxes.size()) << c.what;
        // Only the local script remains, so no failure added anything.
        EXPECT_EQ(1u, store_->GetScriptList().size()) << c.what << ": the store changed";
        EXPECT_FALSE(FileExists(programDir_ + "temp\\101.kzsp")) << c.what;
    }
}

TEST_F(InstallWorkerTest, AQrIdCannotPlaceTheWorkFileOutsideTemp) {
    CImportQRScripThread::Request request = QrRequest(Service().Base() + "/packages/101.kzsp", "1.2.0", false);
    // The id carries path parts. The install still succeeds, takes 101 from the id's leading
    // number, and writes no file above temp.
    request.scriptId = "101&..\\..\\escaped";
    const thread_test::Received got = QrImport(request);
    EXPECT_EQ(static_cast<WPARAM>(kQrImportInstalled), got.wParam);
    EXPECT_EQ(101, ByWebId(101).WebID);  // the id's leading number
    EXPECT_FALSE(FileExists(programDir_ + "escaped.kzsp"));
    EXPECT_FALSE(FileExists(programDir_ + "temp\\101&..\\..\\escaped.kzsp"));
}

TEST_F(InstallWorkerTest, MarketDownloadInstallsCountsAndKeepsTheMarketRecord) {
    MarketRecord given;
    given.scriptId = "301";
    given.scriptName = "stale name";
    // Stale name and address: installing "market one" from the service's address proves the worker
    // fetched the record afresh instead of using these.
    given.downloadUrl = "http://127.0.0.1:1/stale.kzsp";
    const thread_test::Received got = ShareDownload(given, false);
    EXPECT_EQ(script_messages::kShareDownloadDone, got.message);
    EXPECT_EQ(static_cast<WPARAM>(kShareDownloadInstalled), got.wParam);
    EXPECT_EQ(7, got.lParam);
    const ScriptInfo installed = ByWebId(301);
    EXPECT_EQ("market one", installed.ScriptName);  // fresh from the service
    EXPECT_EQ(static_cast<int>(ScriptType::Market), installed.Type);
    EXPECT_EQ("3.0.1", installed.Version);
    MarketRecord kept;
    ASSERT_TRUE(market_->Find("301", kept));
    EXPECT_EQ(installed.UUID, kept.uuid);
    EXPECT_EQ("3.0.1", kept.installedVersion);
    EXPECT_EQ("all", kept.phones);
    // Counted exactly once, with an empty phone.
    ASSERT_EQ(1u, RequestsTo("DES_SetShareScriptCount"));
    for (const auto& sent : Service().Requests())
        if (sent.endpoint == "DES_SetShareScriptCount") {
            EXPECT_EQ(R"({"scriptid":"301","phone":""})", sent.data);
        }

    // The manager's update of the installed market script keeps its UUID and is not counted.
    ASSERT_TRUE(Service().Reset());
    // update with the installed UUID: the store keeps 2 scripts, and no count is sent.
    MarketRecord update;
    update.scriptId = "301";
    update.uuid = installed.UUID;
    EXPECT_EQ(static_cast<WPARAM>(kShareDownloadInstalled), ShareDownload(update, true).wParam);
    EXPECT_EQ(2u, store_->GetScriptList().size());
    EXPECT_EQ(0u, RequestsTo("DES_SetShareScriptCount"));
}

TEST_F(InstallWorkerTest, MarketDownloadFailures) {
    struct Case {
        const char* what;
        const char* id;
        const char* endpoint;
        const char* mode;
        const char* value;
        WPARAM result;
        bool box;
    };
    // The first five fail at the record lookup, so no package is ever requested. The next three
    // fail in the download, and only the text package gets into the install and shows a box.
    const Case cases[] = {
        {"unknown id", "999", "", "", "", kShareDownloadNoRecord, false},
        {"service code 0", "301", "DES_GetShareScriptVersion", "code", "0", kShareDownloadNoRecord, false},
        {"Count 0", "301", "DES_GetShareScriptVersion", "count", "0", kShareDownloadNoRecord, false},
        {"HTML page", "301", "DES_GetShareScriptVersion", "html", "", kShareDownloadNoRecord, false},
        {"record not answered in time", "301", "DES_GetShareScriptVersion", "stall", "", kShareDownloadNoRecord, false},
        {"package missing", "302", "", "", "", kShareDownloadFailed, false},
        {"package cut half way", "303", "", "", "", kShareDownloadFailed, false},
        {"package refused", "301", "packages", "status", "404", kShareDownloadFailed, false},
        {"package not a zip", "304", "", "", "", kShareDownloadInstallFailed, true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Service().Reset());
        if (*c.mode) {
            ASSERT_TRUE(Service().SetFault(c.endpoint, c.mode, c.value)) << c.what;
        }
        MarketRecord given;
        given.scriptId = c.id;
        std::vector<std::string> boxes;
        const thread_test::Received got = ShareDownload(given, false, &boxes);
        EXPECT_EQ(c.result, got.wParam) << c.what;
        EXPECT_EQ(7, got.lParam) << c.what;
        EXPECT_EQ(c.box ? 1u : 0u, boxes.size()) << c.what;
        EXPECT_EQ(1u, store_->GetScriptList().size()) << c.what << ": the store changed";
        // No market record is kept after any failure.
        EXPECT_FALSE(market_->Contains(c.id)) << c.what;
        if (c.result == kShareDownloadNoRecord) {
            EXPECT_EQ(0u, RequestsTo("packages")) << c.what;
        }
    }
}

TEST_F(InstallWorkerTest, LocalUpdateIsSentAndWaitsForTheWindow) {
    const std::string package = programDir_ + "new.kzsp";
    ASSERT_TRUE(zip_test::MakeZip(package, {Entry("main.lc", "v2"), Entry("face.uip", "new ui")}));
    const std::string notZip = programDir_ + "bad.kzsp";
    WriteFile(notZip, "no zip");
    for (const bool good : {true, false}) {
        ReportWindow window;
        size_t listedWhileSent = 0;
        // Runs while the worker's sent update message is handled. One live worker at that moment
        // shows that the worker waits for the window's answer before it ends.
        window.onSentUpdate = [&](WPARAM) {
            listedWhileSent = LiveScriptThreadCount();
            return 0;
        };
        BoxWatcher watcher;
        // Renames and updates the local script "U-LOCAL", first from a real archive, then from a
        // text file.
        ASSERT_TRUE(CUpdateScripThread::Start(window.hwnd(), good ? package : notZip, "renamed", "U-LOCAL", *store_));
        ASSERT_TRUE(window.WaitForMessages(1));
        ASSERT_TRUE(WaitForWorkers());
        const std::vector<std::string> boxes = watcher.StopTexts();
        EXPECT_EQ(script_messages::kLocalUpdateDone, window.received()[0].message);
        EXPECT_EQ(good ? 1u : 0u, window.received()[0].wParam);
        EXPECT_EQ(1u, listedWhileSent) << "the worker did not wait for the window";
        EXPECT_EQ(good ? 0u : 1u, boxes.size());
    }
    // The failed second pass left the first pass's name and UI in place.
    const ScriptInfo updated = Find(*store_, "U-LOCAL");
    EXPECT_EQ("renamed", updated.ScriptName);
    EXPECT_EQ("new ui", ReadFile(programDir_ + "Script\\U-LOCAL.uip"));
}

TEST_F(InstallWorkerTest, AnImportThatEndsAfterItsWindowClosedInstallsButReportsNothing) {
    // Package answers are slowed by 800 ms, so the window closes before the worker ends.
    ASSERT_TRUE(Service().SetFault("packages", "slow", "", 800));
    HWND gone = nullptr;
    {
        ReportWindow window;
        gone = window.hwnd();
        ASSERT_TRUE(CImportQRScripThread::Start(gone, QrRequest(Service().Base() + "/packages/101.kzsp", "1.2.0", false),
                                                *store_));
    }
    ASSERT_TRUE(WaitForWorkers());
    EXPECT_EQ("1.2.0", ByWebId(101).Version);
    MSG msg;
    // The install went ahead, yet no done message reached this thread's queue.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, script_messages::kQrImportDone, script_messages::kQrImportDone, PM_REMOVE));
}

TEST_F(InstallWorkerTest, FailedMarketDownloadsAreLoggedByStep) {
    // Each failing step writes its own log line: the record lookup (999), the download (302) and
    // the install (304).
    LogScope log;
    const struct {
        const char* id;
        const char* line;
    } cases[] = {
        {"999", "CDownloadShareScriptThread GetWebScriptInfo fail"},
        {"302", "CDownloadShareScriptThread DownloadFile fail"},
        {"304", "CDownloadShareScriptThread ImportScript fail"},
    };
    for (const auto& c : cases) {
        MarketRecord given;
        given.scriptId = c.id;
        ShareDownload(given, false);
        EXPECT_TRUE(log.WaitFor(c.line)) << c.id << "\n" << log.Text();
    }
}
