// The market side against the stand-in script service: FetchMarketRecord's success and each of
// its failure rules, the check before a script starts (VerifyScriptOnService) for every kind of
// script and account, and the start of the market version check.
#include <windows.h>

#include "scripts/market_download_store.h"
#include "scripts/market_service.h"
#include "scripts/script_update_check.h"
#include "scripts/update_check_flags.h"
#include "update_check_support.h"

namespace {

using namespace update_test;

constexpr int kWeb = 0, kLocal = 1, kQr = 2, kMarket = 3;

// 批量点赞 and 为关注的账号点赞 in UTF-8 (the service's text) and GBK (the program's), bytes from iconv.
const char kNameUtf8[] = "\xE6\x89\xB9\xE9\x87\x8F\xE7\x82\xB9\xE8\xB5\x9E";
const char kNameGbk[] = "\xC5\xFA\xC1\xBF\xB5\xE3\xD4\xDE";
const char kIntroUtf8[] = "\xE4\xB8\xBA\xE5\x85\xB3\xE6\xB3\xA8\xE7\x9A\x84\xE8\xB4\xA6\xE5\x8F\xB7\xE7\x82\xB9\xE8\xB5\x9E";
const char kIntroGbk[] = "\xCE\xAA\xB9\xD8\xD7\xA2\xB5\xC4\xD5\xCB\xBA\xC5\xB5\xE3\xD4\xDE";

std::string MarketFixtures() {
    return std::string(R"({"market": [
      {"ScriptId": "301", "ScriptName": ")") + kNameUtf8 + R"(", "ScriptIntroduce": ")" + kIntroUtf8 +
           R"(", "Author": "13800000000", "ScriptVersion": "3.0.1", "ScriptResolution": "720*1280",
       "PlatformType": "2", "DownLoadUrl": "{base}/packages/301.kzsp", "ScriptSize": "20KB",
       "LastUpdateDate": "2026-12-01", "DownloadCount": "57", "Phones": "13900000000,13800000000",
       "IsDel": "1"},
      {"ScriptId": "302", "ScriptName": "second", "ScriptVersion": "1.0"}
    ]})";
}

class MarketServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Service().port(), 0);
        ASSERT_TRUE(Service().Reset());
        WriteFixtures(MarketFixtures());
        AimAtService();
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        programDir_ = FreshFolder("market-" + name);
    }

    std::string programDir_;
};

TEST_F(MarketServiceTest, FetchedRecordCarriesTheServiceMembers) {
    WriteScriptList(programDir_, {});
    CScriptManager scripts(programDir_, programDir_ + "user\\");
    MarketDownloadStore market(programDir_, scripts);
    MarketRecord record;
    ASSERT_TRUE(market.FetchMarketRecord("301", record));
    EXPECT_EQ(record.scriptId, "301");
    EXPECT_EQ(record.scriptName, kNameGbk);
    EXPECT_EQ(record.introduce, kIntroGbk);
    EXPECT_EQ(record.author, "13800000000");
    EXPECT_EQ(record.latestVersion, "3.0.1");
    EXPECT_EQ(record.installedVersion, "");
    EXPECT_EQ(record.resolution, "720*1280");
    EXPECT_EQ(record.platformType, 1);  // the service counts from 1
    EXPECT_EQ(record.downloadUrl, Service().Base() + "/packages/301.kzsp");
    EXPECT_EQ(record.size, "20KB");
    EXPECT_EQ(record.lastUpdateDate, "2026-12-01");
    EXPECT_EQ(record.downloadCount, 57);
    EXPECT_EQ(record.phones, "13900000000,13800000000");
    EXPECT_TRUE(record.deleted);
    EXPECT_EQ(record.uuid, "");
    // Asked with the id alone; the map of the store is not touched.
    const auto requests = Service().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].endpoint, "DES_GetShareScriptVersion");
    EXPECT_EQ(requests[0].data, "{\"scriptids\":\"301\"}");
    EXPECT_FALSE(market.Contains("301"));
}

TEST_F(MarketServiceTest, FetchFailsUnlessTheServiceKnowsTheScript) {
    WriteScriptList(programDir_, {});
    CScriptManager scripts(programDir_, programDir_ + "user\\");
    MarketDownloadStore market(programDir_, scripts);
    struct Case {
        const char* what;
        const char* id;
        const char* mode;
        const char* value;
    };
    const Case cases[] = {
        {"unknown id: Count 0, no records", "999", "", ""},
        {"refused status", "301", "status", "500"},
        {"service code 0", "301", "code", "0"},
        {"service code 2", "301", "code", "2"},
        {"Count 0 with a record", "301", "count", "0"},
        {"Count not a number", "301", "count", "many"},
        {"Count 1 without records", "999", "count", "1"},
        {"texts as numbers", "301", "numbers", ""},
        {"not our cipher", "301", "badcipher", ""},
        {"HTML page", "301", "html", ""},
        {"cut answer", "301", "truncated", ""},
        {"10 MB of something else", "301", "big", ""},
        {"empty answer", "301", "empty", ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Service().Reset());
        if (*c.mode) {
            ASSERT_TRUE(Service().SetFault("DES_GetShareScriptVersion", c.mode, c.value)) << c.what;
        }
        MarketRecord record;
        record.scriptName = "kept";
        EXPECT_FALSE(market.FetchMarketRecord(c.id, record)) << c.what;
        EXPECT_EQ(record.scriptName, "kept") << c.what;
        EXPECT_EQ(Service().Requests().size(), 1u) << c.what;
    }
    // Nobody listening.
    ServiceSettings closed = ServiceSettingsOfProgram();
    closed.addresses.enterpriseService = "http://127.0.0.1:1";
    UseServiceSettings(closed);
    MarketRecord record;
    EXPECT_FALSE(market.FetchMarketRecord("301", record));
}

// A market record installed for `scriptId` with these phones and author.
MarketRecord Installed(const std::string& scriptId, const std::string& phones, const std::string& author) {
    MarketRecord record;
    record.scriptId = scriptId;
    record.phones = phones;
    record.author = author;
    record.uuid = "M-" + scriptId;
    return record;
}

TEST_F(MarketServiceTest, ScriptsAreCheckedBeforeTheyStart) {
    const std::string account = "13800000000";
    WriteScriptList(programDir_, {
                                     {"local", "L-1", kLocal, -1, ""},
                                     {"local with id", "L-2", kLocal, 101, "1.0"},
                                     {"qr without id", "Q-0", kQr, -1, "1.0"},
                                     {"qr known", "Q-1", kQr, 101, "1.0"},
                                     {"qr unknown", "Q-2", kQr, 103, "1.0"},
                                     {"web known", "W-1", kWeb, 101, "1.0"},
                                     {"market everybody", "M-1", kMarket, 401, "1.0"},
                                     {"market listed", "M-2", kMarket, 402, "1.0"},
                                     {"market author", "M-3", kMarket, 403, "1.0"},
                                     {"market others", "M-4", kMarket, 404, "1.0"},
                                     {"market unknown", "M-5", kMarket, 405, "1.0"},
                                 });
    WriteFixtures(R"({"scripts": [{"Id": "101", "Version": "1.0"}]})");
    CScriptManager scripts(programDir_, programDir_ + "user\\");
    MarketDownloadStore market(programDir_, scripts, [&account] { return account; });
    scripts.AttachMarketStore(&market);
    market.MarkInstalled(Installed("401", "全部", "someone"));
    market.MarkInstalled(Installed("402", "13900000000,,13800000000", "someone"));
    market.MarkInstalled(Installed("403", "13900000000", "13800000000"));
    market.MarkInstalled(Installed("404", "13900000000,138", "someone"));

    struct Case {
        const char* uuid;
        bool allowed;
    };
    const Case cases[] = {
        {"L-1", true},   // local without id: nothing to ask
        {"L-2", true},   // asked like any script with an id
        {"Q-0", false},  // an id-less script of the service
        {"Q-1", true},   {"Q-2", false}, {"W-1", true},
        {"M-1", true},   // "全部": everybody
        {"M-2", true},   // listed (empty entries skipped)
        {"M-3", true},   // the account is the author
        {"M-4", false},  // neither ("138" is no prefix match)
        {"M-5", false},  // no market record
        {"no such uuid", false},
    };
    for (const Case& c : cases) EXPECT_EQ(scripts.VerifyScriptOnService(c.uuid), c.allowed) << c.uuid;
    // Only the public service was asked, and only for the non-market scripts with an id.
    std::vector<std::string> asked;
    for (const auto& request : Service().Requests()) asked.push_back(request.endpoint + " " + request.data);
    EXPECT_EQ(asked, (std::vector<std::string>{"GetScriptInfo {\"ScriptId\":\"101\"}", "GetScriptInfo {\"ScriptId\":\"101\"}",
                                               "GetScriptInfo {\"ScriptId\":\"103\"}", "GetScriptInfo {\"ScriptId\":\"101\"}"}));

    // Another account may not run the listed script; a failed request refuses the start.
    MarketDownloadStore otherAccount(programDir_, scripts, [] { return std::string("13700000000"); });
    scripts.AttachMarketStore(&otherAccount);
    EXPECT_FALSE(scripts.VerifyScriptOnService("M-2"));
    EXPECT_TRUE(scripts.VerifyScriptOnService("M-1"));
    ASSERT_TRUE(Service().SetFault("GetScriptInfo", "status", "502"));
    EXPECT_FALSE(scripts.VerifyScriptOnService("Q-1"));
    ASSERT_TRUE(Service().SetFault("GetScriptInfo", "html"));
    EXPECT_FALSE(scripts.VerifyScriptOnService("Q-1"));
    scripts.AttachMarketStore(nullptr);
}

TEST_F(MarketServiceTest, MarketCheckIdsAndItsDoneFlag) {
    const std::vector<ScriptInfo> list = [] {
        std::vector<ScriptInfo> scripts(5);
        scripts[0].Type = kMarket, scripts[0].WebID = 12;
        scripts[1].Type = kMarket, scripts[1].WebID = -1;
        scripts[2].Type = kQr, scripts[2].WebID = 13;
        scripts[3].Type = kMarket, scripts[3].WebID = 7;
        scripts[4].Type = kWeb, scripts[4].WebID = 14;
        return scripts;
    }();
    EXPECT_EQ(MarketVersionCheckIds(list), "12,7");
    EXPECT_EQ(MarketVersionCheckIds({}), "");

    // No market script: nothing to check, so the market check counts as done.
    WriteScriptList(programDir_, {{"qr", "Q-1", kQr, 13, "1.0"}, {"market without id", "M-0", kMarket, -1, ""}});
    {
        CScriptManager scripts(programDir_, programDir_ + "user\\");
        marketCheckDone = false;
        EXPECT_FALSE(scripts.StartMarketVersionCheck(nullptr));
        EXPECT_TRUE(marketCheckDone);
    }
    // Market scripts, but no start-script window to report to: nothing starts, the flag is left.
    WriteScriptList(programDir_, {{"market", "M-1", kMarket, 12, "1.0"}});
    {
        CScriptManager scripts(programDir_, programDir_ + "user\\");
        marketCheckDone = false;
        EXPECT_FALSE(scripts.StartMarketVersionCheck(nullptr));
        EXPECT_FALSE(marketCheckDone);
        marketCheckDone = true;
    }
    EXPECT_TRUE(webCheckDone);  // nothing here touches the web check's flag
    EXPECT_TRUE(Service().Requests().empty());
}

}  // namespace
