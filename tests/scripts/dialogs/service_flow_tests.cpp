// The manager's update check and market updates with the real workers against the stand-in script
// service: the check in manual mode (loading layer, the closing tip) and in automatic mode, then
// the update of a market script that the check found newer, and one whose download fails. (The
// loading layer of a click is checked in script_list_tests: here the local service may answer
// before a step could see it.)
#include <gtest/gtest.h>

#include "dialog_test_support.h"
#include "scripts/update_check_flags.h"

using namespace dialog_test;

namespace {

const char kMarketOne[] = "C0000000-0000-4000-8000-000000000001";
const char kBroken[] = "C0000000-0000-4000-8000-000000000002";

class ServiceFlows : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        ASSERT_NE(update_test::Service().port(), 0);
        ASSERT_TRUE(update_test::Service().Reset());
        update_test::WriteFixtures(R"({"scripts": [],
          "market": [
            {"ScriptId": "301", "ScriptName": "market one", "ScriptVersion": "3.0.1", "Phones": "all",
             "DownLoadUrl": "{base}/packages/301.kzsp", "PlatformType": "2", "IsDel": "0"},
            {"ScriptId": "302", "ScriptName": "broken", "ScriptVersion": "1.0", "IsDel": "0",
             "DownLoadUrl": "{base}/packages/none.kzsp"}]})");
        const std::string package = MakePackage(programDir_ + "fixture.kzsp");
        update_test::WritePackageFixture("301.kzsp", update_test::ReadFile(package));
        update_test::AimAtService(5000);
        update_test::WriteScriptList(programDir_,
                                     {{"market one", kMarketOne, 3, 301, "1.0"}, {"broken", kBroken, 3, 302, "0.5"}});
        OpenStores();
    }
};

}  // namespace

TEST_F(ServiceFlows, ManualCheckThenMarketUpdates) {
    CScriptMgrDlg dlg(*store_, *market_);
    dlg.SetAutoCheckMode(true);  // the click clears it
    std::vector<RowView> before, after;
    test::Script script;
    script.Then([&] {
        before = Rows(dlg);
        return true;
    });
    script.Then(Click(&dlg, "refreash"));
    script.Then(TipShows("检查完成，请选择脚本进行更新操作！"), 30000);
    script.Then([&] { return Rows(dlg)[0].updateEnabled && Rows(dlg)[1].updateEnabled; }, 30000);
    script.Then([&] {
        after = Rows(dlg);
        return !dlg.FindControl("loading")->IsVisible();
    });
    script.Then(ClickRowLink(dlg, kMarketOne, "updatescript"));
    script.Then(TipShows("下载脚本成功"), 30000);
    script.Then(ClickRowLink(dlg, kBroken, "updatescript"));
    script.Then(TipShows("下载脚本失败"), 30000);
    script.Then([&] { return !dlg.FindControl("loading")->IsVisible(); });
    RunManager(dlg, script);

    EXPECT_FALSE(dlg.AutoCheckMode());
    ASSERT_EQ(2u, before.size());
    EXPECT_FALSE(before[0].updateEnabled);
    EXPECT_TRUE(before[0].settingEnabled);
    ASSERT_EQ(2u, after.size());
    EXPECT_EQ(update_test::Service().Base() + "/packages/301.kzsp", after[0].updateData);
    EXPECT_FALSE(after[0].settingEnabled);  // an update waits
    EXPECT_TRUE(webCheckDone);
    EXPECT_TRUE(marketCheckDone);

    const ScriptInfo updated = update_test::Find(*store_, kMarketOne);
    EXPECT_EQ("3.0.1", updated.Version);
    EXPECT_EQ(3, updated.Type);
    MarketRecord record;
    ASSERT_TRUE(market_->Find("301", record));
    EXPECT_EQ("3.0.1", record.installedVersion);
    EXPECT_EQ("0.5", update_test::Find(*store_, kBroken).Version);  // its download failed
    EXPECT_EQ(2u, store_->GetScriptList().size());
}

TEST_F(ServiceFlows, AutomaticCheckRefillsQuietly) {
    CScriptMgrDlg dlg(*store_, *market_);
    dlg.SetAutoCheckMode(true);
    bool started = false, startedTwice = true;
    test::Script script;
    script.Then([&] {
        started = dlg.StartUpdateCheck();
        startedTwice = dlg.StartUpdateCheck();  // the first still runs
        return true;
    });
    script.Then([&] { return Rows(dlg)[0].updateEnabled; }, 30000);
    script.Then([&] {
        EXPECT_EQ("", TipText());
        EXPECT_FALSE(dlg.FindControl("loading")->IsVisible());
        return true;
    });
    RunManager(dlg, script);
    EXPECT_TRUE(started);
    EXPECT_FALSE(startedTwice);
    EXPECT_TRUE(dlg.AutoCheckMode());
}
