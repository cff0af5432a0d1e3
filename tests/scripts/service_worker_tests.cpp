// The workers that ask the script services, against the stand-in service as a real process and a
// real receiving window: the script description (3108), the market versions (3143) and the web
// update check (3111), each with success, the service's error codes, refused statuses, garbage
// answers and time-outs; an object handed over is taken once by the window, and one whose window
// closed first is not left behind.
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "common/quit_signal.h"
#include "common/window_post.h"
#include "report_window.h"
#include "scripts/market_download_store.h"
#include "scripts/network_time_thread.h"
#include "scripts/script_info_thread.h"
#include "scripts/script_manager.h"
#include "scripts/script_messages.h"
#include "scripts/update_check_flags.h"
#include "scripts/update_check_threads.h"
#include "update_check_support.h"
#include "worker_test_support.h"

namespace {

using namespace update_test;
using thread_test::ReportWindow;
using thread_test::WaitForWorkers;

// 每日签到 and 打开应用并签到: UTF-8 as the service sends them, GBK as the program keeps them (iconv).
const char kNameUtf8[] = "\xE6\xAF\x8F\xE6\x97\xA5\xE7\xAD\xBE\xE5\x88\xB0";
// The GBK forms are what the workers' results must hold after converting the UTF-8 the service
// sends.
const char kNameGbk[] = "\xC3\xBF\xC8\xD5\xC7\xA9\xB5\xBD";
const char kIntroUtf8[] = "\xE6\x89\x93\xE5\xBC\x80\xE5\xBA\x94\xE7\x94\xA8\xE5\xB9\xB6\xE7\xAD\xBE\xE5\x88\xB0";
// 全部 (everybody) likewise.
const char kAllUtf8[] = "\xE5\x85\xA8\xE9\x83\xA8";
const char kAllGbk[] = "\xC8\xAB\xB2\xBF";
const char kIntroGbk[] = "\xB4\xF2\xBF\xAA\xD3\xA6\xD3\xC3\xB2\xA2\xC7\xA9\xB5\xBD";

// The fixtures hold script 101 for the description endpoint, with a number among its resolutions.
// They also hold two market records, 301 with every member and 302 with only a few, plus a fixed
// service time. {base} in the addresses becomes the service's base address, as
// ScriptDescriptionOfAKnownScript checks.
std::string Fixtures() {
    return std::string(R"({"scripts": [
        {"Id": "101", "ScriptName": ")") + kNameUtf8 + R"(", "Version": "1.2.0", "Introduce": ")" + kIntroUtf8 +
           R"(", "ScriptSize": "12KB", "Date": "2026-11-02", "DownloadUrl": "{base}/packages/101.kzsp",
         "Resolutions": ["720*1280", 7, "1080*1920"]}],
      "market": [
        {"ScriptId": "301", "ScriptName": ")" + kNameUtf8 + R"(", "ScriptIntroduce": "i", "Author": "13800000000",
         "ScriptVersion": "3.0.1", "ScriptResolution": "720*1280", "PlatformType": "2",
         "DownLoadUrl": "{base}/packages/301.kzsp", "ScriptSize": "20KB", "LastUpdateDate": "2026-12-01",
         "DownloadCount": "57", "Phones": ")" + kAllUtf8 + R"(", "IsDel": "1"},
        {"ScriptId": "302", "ScriptName": "second", "ScriptVersion": "1.0", "PlatformType": "1", "IsDel": "0"}],
      "datetime": "2026-12-13 08:00:00"})";
}

class ServiceWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The quit signal exists before any worker starts and is destroyed only in TearDown.
        QuitSignal::Create();
        ASSERT_NE(Service().port(), 0);
        ASSERT_TRUE(Service().Reset());
        WriteFixtures(Fixtures());
        AimAtService(3000);
    }
    void TearDown() override {
        // TearDown first waits for every worker and deletes the thread objects, then destroys the
        // quit signal. The post counters are read only after that, so they include every worker's
        // last post.
        EXPECT_TRUE(WaitForWorkers());
        DeleteLiveScriptThreads();
        QuitSignal::Destroy();
        // FreeOrphanedPosts returns how many posted objects it had to free because no window took
        // them. Both counts must be zero: nothing handed over is still waiting, and none was left
        // for the sweep.
        EXPECT_EQ(0u, FreeOrphanedPosts());
        EXPECT_EQ(0u, OutstandingPosts());
    }
};

}  // namespace

// A known id gives one kScriptWebInfo message whose object the window takes. Its texts arrive in
// GBK, and exactly one GetScriptInfo request is made.
TEST_F(ServiceWorkerTest, ScriptDescriptionOfAKnownScript) {
    ReportWindow window;
    ASSERT_TRUE(CGetScriptInfoThread::Start("101", window.hwnd()));
    ASSERT_TRUE(window.WaitForMessages(1));
    const auto& got = window.received()[0];
    EXPECT_EQ(script_messages::kScriptWebInfo, got.message);
    EXPECT_EQ(0, got.lParam);
    ASSERT_TRUE(got.objectTaken);
    const ScriptWebInfo& info = *window.infos()[0];
    EXPECT_EQ("101", info.ScriptId);
    EXPECT_EQ(kNameGbk, info.ScriptName);
    EXPECT_EQ("1.2.0", info.Version);
    EXPECT_EQ(kIntroGbk, info.Introduce);
    EXPECT_EQ("12KB", info.ScriptSize);
    EXPECT_EQ("2026-11-02", info.Date);
    EXPECT_EQ(Service().Base() + "/packages/101.kzsp", info.DownloadUrl);
    // The number in the list is no resolution.
    EXPECT_EQ((std::vector<std::string>{"720*1280", "1080*1920"}), info.Resolutions);
    ASSERT_EQ(1u, Service().Requests().size());
    EXPECT_EQ("GetScriptInfo", Service().Requests()[0].endpoint);
}

// Every failure of the service, from an unknown id to a stall beyond the time-out, still gives
// exactly one message with an empty description, so the window always hears back.
TEST_F(ServiceWorkerTest, ScriptDescriptionIsEmptyWheneverTheServiceSaysNothingUsable) {
    struct Case {
        const char* what;
        const char* id;
        const char* mode;
        const char* value;
    };
    const Case cases[] = {
        {"unknown id", "999", "", ""},
        {"refused status", "101", "status", "500"},
        {"HTML page", "101", "html", ""},
        {"cut answer", "101", "truncated", ""},
        {"10 MB of something else", "101", "big", ""},
        {"texts as numbers", "101", "numbers", ""},
        {"empty answer", "101", "empty", ""},
        {"no answer within the time-out", "101", "stall", ""},
    };
    for (const Case& c : cases) {
        // Reset clears the previous case's fault and recorded requests. A case with an empty mode
        // runs against the plain fixtures.
        ASSERT_TRUE(Service().Reset());
        if (*c.mode) {
            ASSERT_TRUE(Service().SetFault("GetScriptInfo", c.mode, c.value)) << c.what;
        }
        ReportWindow window;
        ASSERT_TRUE(CGetScriptInfoThread::Start(c.id, window.hwnd()));
        ASSERT_TRUE(window.WaitForMessages(1)) << c.what;
        // Waiting for the worker and pumping 50 more catches any second message, which the size
        // check would then reject.
        ASSERT_TRUE(WaitForWorkers()) << c.what;
        window.Pump(50);
        ASSERT_EQ(1u, window.received().size()) << c.what;
        EXPECT_EQ(script_messages::kScriptWebInfo, window.received()[0].message) << c.what;
        ASSERT_EQ(1u, window.infos().size()) << c.what;
        const ScriptWebInfo& info = *window.infos()[0];
        EXPECT_EQ("", info.ScriptId) << c.what;
        EXPECT_EQ("", info.ScriptName + info.Version + info.Introduce + info.ScriptSize + info.Date + info.DownloadUrl)
            << c.what;
        EXPECT_TRUE(info.Resolutions.empty()) << c.what;
    }
    // Nobody listening at the address.
    ServiceSettings closed = ServiceSettingsOfProgram();
    closed.addresses.publicScriptService = "http://127.0.0.1:1";
    UseServiceSettings(closed);
    ReportWindow window;
    ASSERT_TRUE(CGetScriptInfoThread::Start("101", window.hwnd()));
    ASSERT_TRUE(window.WaitForMessages(1));
    ASSERT_EQ(1u, window.infos().size());
    EXPECT_EQ("", window.infos()[0]->ScriptId);
}

TEST_F(ServiceWorkerTest, ADescriptionForAWindowThatClosedIsNotLeftBehind) {
    // The slow fault holds the answer back, so the window is destroyed at the end of the block
    // before the worker can post to it.
    ASSERT_TRUE(Service().SetFault("GetScriptInfo", "slow", "", 500));
    HWND gone = nullptr;
    {
        ReportWindow window;
        gone = window.hwnd();
        ASSERT_TRUE(CGetScriptInfoThread::Start("101", gone));
    }
    // The worker still finishes, with its request recorded once. TearDown then finds nothing
    // waiting and nothing swept.
    ASSERT_TRUE(WaitForWorkers());
    // TearDown checks that nothing waits to be taken and nothing was left for the sweep.
    EXPECT_EQ(1u, Service().Requests().size());
}

// The outcome in wParam follows the inner Code. Code 1 gives kShareVersionsRecords with a record
// list, and 0 gives kShareVersionsNone. Any other code, and every transport or decoding failure,
// gives kShareVersionsFailed with lParam 0. With Code 1 the number of records follows Count: "0",
// a text that is not a number, and a number instead of a text all give an empty list.
TEST_F(ServiceWorkerTest, MarketVersionsFollowTheServicesCode) {
    struct Case {
        const char* what;
        const char* mode;
        const char* value;
        WPARAM code;
        size_t records;
    };
    const Case cases[] = {
        {"two records", "", "", kShareVersionsRecords, 2},
        {"Count 0", "count", "0", kShareVersionsRecords, 0},
        {"Count not a number", "count", "many", kShareVersionsRecords, 0},
        {"Count a number, not a text", "numbers", "", kShareVersionsRecords, 0},
        {"Code 0", "code", "0", kShareVersionsNone, 0},
        {"Code 2", "code", "2", kShareVersionsFailed, 0},
        {"Code -1", "code", "-1", kShareVersionsFailed, 0},
        {"data not in our cipher", "badcipher", "", kShareVersionsFailed, 0},
        {"refused status", "status", "503", kShareVersionsFailed, 0},
        {"HTML page", "html", "", kShareVersionsFailed, 0},
        {"cut answer", "truncated", "", kShareVersionsFailed, 0},
        {"10 MB of something else", "big", "", kShareVersionsFailed, 0},
        {"empty answer", "empty", "", kShareVersionsFailed, 0},
        {"no answer within the time-out", "stall", "", kShareVersionsFailed, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Service().Reset());
        if (*c.mode) {
            ASSERT_TRUE(Service().SetFault("DES_GetShareScriptVersion", c.mode, c.value)) << c.what;
        }
        // marketCheckDone is cleared per case and must be true once the worker is done, whatever
        // the outcome.
        marketCheckDone = false;
        ReportWindow window;
        ASSERT_TRUE(CGetShareScriptVersionThread::Start(window.hwnd(), "301,302"));
        ASSERT_TRUE(WaitForWorkers()) << c.what;
        window.Pump(100);
        EXPECT_TRUE(marketCheckDone.load()) << c.what;
        // Every check ends with an outcome for its window.
        ASSERT_EQ(1u, window.received().size()) << c.what;
        const auto& got = window.received()[0];
        EXPECT_EQ(script_messages::kShareVersions, got.message) << c.what;
        EXPECT_EQ(c.code, got.wParam) << c.what;
        if (c.code != kShareVersionsRecords) {
            EXPECT_EQ(0, got.lParam) << c.what;
            continue;
        }
        ASSERT_TRUE(got.objectTaken) << c.what;
        ASSERT_EQ(c.records, window.recordLists()[0]->size()) << c.what;
    }
    // Only the last case's request remains, because each case starts with Reset. Its deciphered
    // data holds the ids as passed.
    ASSERT_EQ(1u, Service().Requests().size());
    EXPECT_EQ("DES_GetShareScriptVersion", Service().Requests()[0].endpoint);
    EXPECT_NE(std::string::npos, Service().Requests()[0].data.find("\"scriptids\":\"301,302\""))
        << Service().Requests()[0].data;
}

// Records convert the service's texts: PlatformType "2" becomes 1 and "1" becomes 0, DownloadCount
// "57" becomes 57, and IsDel "1" sets deleted while "0" leaves it clear. UTF-8 names become GBK,
// and installedVersion stays empty.
TEST_F(ServiceWorkerTest, MarketRecordsCarryTheServicesMembers) {
    ReportWindow window;
    ASSERT_TRUE(CGetShareScriptVersionThread::Start(window.hwnd(), "301,302"));
    ASSERT_TRUE(window.WaitForMessages(1));
    ASSERT_EQ(1u, window.recordLists().size());
    const MarketRecordList& list = *window.recordLists()[0];
    ASSERT_EQ(2u, list.size());
    const MarketRecord& first = list[0];
    EXPECT_EQ("301", first.scriptId);
    EXPECT_EQ(kNameGbk, first.scriptName);
    EXPECT_EQ("3.0.1", first.latestVersion);
    EXPECT_EQ("", first.installedVersion);
    EXPECT_EQ("i", first.introduce);
    EXPECT_EQ("13800000000", first.author);
    EXPECT_EQ("720*1280", first.resolution);
    EXPECT_EQ(1, first.platformType);  // "2" minus 1
    EXPECT_EQ(Service().Base() + "/packages/301.kzsp", first.downloadUrl);
    EXPECT_EQ("20KB", first.size);
    EXPECT_EQ("2026-12-01", first.lastUpdateDate);
    EXPECT_EQ(57, first.downloadCount);
    EXPECT_EQ(kAllGbk, first.phones);
    EXPECT_TRUE(first.deleted);
    EXPECT_EQ("302", list[1].scriptId);
    EXPECT_EQ(0, list[1].platformType);
    EXPECT_FALSE(list[1].deleted);
}

// U-QR carries 101 and "1.0", against the fixtures' "1.2.0"; U-LOCAL carries -1. In the second
// round both addresses point where nothing listens. kWebCheckDone still arrives with wParam and
// lParam 0, and U-QR keeps the update found in the first round.
TEST_F(ServiceWorkerTest, WebUpdateCheckMarksTheStoreThenTellsTheWindow) {
    const std::string programDir = FreshFolder("webcheck");
    WriteScriptList(programDir, {{"qr script", "U-QR", 2, 101, "1.0"}, {"local", "U-LOCAL", 1, -1, "1.0"}});
    CScriptManager store(programDir, programDir + "user\\");
    for (const bool serviceUp : {true, false}) {
        if (!serviceUp) {
            ServiceSettings closed = ServiceSettingsOfProgram();
            closed.addresses.publicScriptService = "http://127.0.0.1:1";
            closed.addresses.enterpriseService = "http://127.0.0.1:1";
            UseServiceSettings(closed);
        }
        webCheckDone = false;
        ReportWindow window;
        ASSERT_TRUE(CCheckScriptUpdateThread::Start(window.hwnd(), store));
        ASSERT_TRUE(window.WaitForMessages(1));
        EXPECT_TRUE(webCheckDone.load());
        EXPECT_EQ(script_messages::kWebCheckDone, window.received()[0].message);
        EXPECT_EQ(0u, window.received()[0].wParam);
        EXPECT_EQ(0, window.received()[0].lParam);
        const ScriptInfo qr = Find(store, "U-QR");
        EXPECT_TRUE(qr.updateAvailable);  // kept from the first round when the service is down
        EXPECT_EQ("1.2.0", qr.newVersion);
    }
}

// QueryServiceTime asks the enterprise time endpoint directly, without a window. Each fault mode
// in the loop must give an empty text.
TEST_F(ServiceWorkerTest, ServiceTimeOfTheEnterpriseService) {
    EXPECT_EQ("2026-12-13 08:00:00", CGetNetworkTimeThread::QueryServiceTime());
    for (const char* mode : {"status", "html", "badcipher", "stall"}) {
        ASSERT_TRUE(Service().SetFault("DES_GetDateTime", mode, "500"));
        EXPECT_EQ("", CGetNetworkTimeThread::QueryServiceTime()) << mode;
    }
}

// Of the two listed scripts only 301, from U-M1, is asked for; U-L, which carries -1, is left out.
// The outcome goes to the window passed in.
TEST_F(ServiceWorkerTest, TheStoresMarketCheckReportsToTheOpenWindow) {
    const std::string programDir = FreshFolder("storemarket");
    WriteScriptList(programDir, {{"market one", "U-M1", 3, 301, "3.0.0"}, {"local", "U-L", 1, -1, "1.0"}});
    CScriptManager store(programDir, programDir + "user\\");
    marketCheckDone = false;
    ReportWindow window;
    ASSERT_TRUE(store.StartMarketVersionCheck(window.hwnd()));
    ASSERT_TRUE(window.WaitForMessages(1));
    EXPECT_TRUE(marketCheckDone.load());
    EXPECT_EQ(static_cast<WPARAM>(kShareVersionsRecords), window.received()[0].wParam);
    ASSERT_EQ(1u, window.recordLists().size());
    ASSERT_EQ(1u, window.recordLists()[0]->size());
    EXPECT_EQ("301", (*window.recordLists()[0])[0].scriptId);
    ASSERT_EQ(1u, Service().Requests().size());
    EXPECT_NE(std::string::npos, Service().Requests()[0].data.find("\"scriptids\":\"301\""));
    // A window that is gone gets no check.
    HWND gone = window.hwnd();
    // After Destroy the handle names no window, so the start is refused and no second request
    // reaches the service.
    window.Destroy();
    marketCheckDone = false;
    EXPECT_FALSE(store.StartMarketVersionCheck(gone));
    EXPECT_EQ(1u, Service().Requests().size());
    marketCheckDone = true;
}

// LogScope collects the log while it lives. A refused status logs the URL as asked for together
// with the code. An HTML answer logs the start of the answer text, hence "strResult:<".
TEST_F(ServiceWorkerTest, FailedMarketChecksAreLogged) {
    LogScope log;
    ASSERT_TRUE(Service().SetFault("DES_GetShareScriptVersion", "status", "503"));
    ReportWindow window;
    ASSERT_TRUE(CGetShareScriptVersionThread::Start(window.hwnd(), "301"));
    ASSERT_TRUE(window.WaitForMessages(1));
    // The address as it was asked for (the enciphered data ends it) and the refused status.
    const std::string expected = "CGetShareScriptVersionThread fail url:" + Service().Base() +
                                 "/api/DES_GetShareScriptVersion?data=";
    ASSERT_TRUE(log.WaitFor(expected)) << log.Text();
    EXPECT_NE(std::string::npos, log.Text().find(" code:503")) << log.Text();

    ASSERT_TRUE(Service().Reset());
    ASSERT_TRUE(Service().SetFault("DES_GetShareScriptVersion", "html"));
    ASSERT_TRUE(CGetShareScriptVersionThread::Start(window.hwnd(), "301"));
    // The window counts messages across both checks, so the second check's outcome is message
    // number two.
    ASSERT_TRUE(window.WaitForMessages(2));
    EXPECT_TRUE(log.WaitFor("CGetShareScriptVersionThread fail strResult:<")) << log.Text();
}
