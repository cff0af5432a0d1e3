// The script manager's list as a user sees it: rows, numbers, icons, the search highlight and the
// count, the link buttons' enabling by the update flags, the results of the workers posted to the
// window with their parameters, and deleting a script with its market record.
#include <gtest/gtest.h>

#include <memory>

#include "common/message_box.h"
#include "common/window_post.h"
#include "dialog_test_support.h"
#include "scripts/script_messages.h"
#include "scripts/update_check_flags.h"
#include "scripts/update_check_threads.h"

using namespace dialog_test;
using update_test::StoredScript;

namespace {

// 脚本 in GBK, the code page of the test bed.
const std::string kScriptGbk = "\xBD\xC5\xB1\xBE";

// SetUp stores one script of each type: local (1), QR (2), market (3) and web (0), with web ids
// -1, 101, 301 and 102.
const char kLocal[] = "A0000000-0000-4000-8000-000000000001";
const char kQr[] = "A0000000-0000-4000-8000-000000000002";
const char kMarket[] = "A0000000-0000-4000-8000-000000000003";
const char kWeb[] = "A0000000-0000-4000-8000-000000000004";

// The names are chosen so that a search for alpha in any case matches three rows, "alpha" in lower
// case occurs twice in one name, and "TWO" in capitals occurs in none.
class ScriptList : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        update_test::WriteScriptList(programDir_, {{"Alpha " + kScriptGbk, kLocal, 1, -1, ""},
                                                   {"ALPHA two", kQr, 2, 101, "1.0"},
                                                   {"beta", kMarket, 3, 301, "1.0"},
                                                   {"gamma alpha alpha", kWeb, 0, 102, "1.0"}});
        // The stores are reopened so that they read the list file written just before.
        OpenStores();
    }
};

// Picks one string field from every row through a pointer to member and keeps the row order, so a
// whole column can be compared at once.
std::vector<std::string> Column(const std::vector<RowView>& rows, std::string RowView::*field) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.*field);
    return out;
}

}  // namespace

// Reads the list as first filled, after a typed search, after a search by button, and after a
// refresh message, then checks each state.
TEST_F(ScriptList, FillSearchHighlightAndCount) {
    CScriptMgrDlg dlg(*store_, *market_);
    std::vector<RowView> all, typed, clicked, refreshed;
    std::string countAll, countTyped, searchAfterRefresh = "?";
    test::Script script;
    // The first step reads the rows as the dialog filled them on opening, before any search has
    // run.
    script.Then([&] {
        all = Rows(dlg);
        countAll = dlg.FindControl("usercount")->GetText();
        return true;
    });
    // Lower case typed, then Return: every name holding the letters in any case is listed, and
    // only the exact occurrences are marked.
    script.Then(TypeInto(&dlg, "searchtext", L"alpha", true));
    // Waiting for three rows makes sure the search has run before the rows are read.
    script.Then([&] { return Rows(dlg).size() == 3; });
    script.Then([&] {
        test::Screenshot(dlg.GetHWND(), "script_manager_search");  // for a person to look at
        typed = Rows(dlg);
        countTyped = dlg.FindControl("usercount")->GetText();
        return true;
    });
    // The edit's text again in capitals through the search button.
    script.Then([&] {
        // SetText changes the edit without any typing, so only the button click starts this
        // search.
        dlg.FindControl("searchtext")->SetText("TWO");
        return true;
    });
    script.Then(Click(&dlg, "serach"));
    script.Then([&] { return Rows(dlg).size() == 1; });
    script.Then([&] {
        clicked = Rows(dlg);
        // The refresh is posted to the window like the results the workers post. It brings back
        // all four rows and empties the search edit, as checked below.
        PostMessage(dlg.GetHWND(), kScriptListRefresh, 0, 0);
        return true;
    });
    script.Then([&] { return Rows(dlg).size() == 4; });
    script.Then([&] {
        refreshed = Rows(dlg);
        searchAfterRefresh = dlg.FindControl("searchtext")->GetText();
        return true;
    });
    RunManager(dlg, script);

    ASSERT_EQ(4u, all.size());
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3", "4"}), Column(all, &RowView::number));
    EXPECT_EQ((std::vector<std::string>{"Alpha " + kScriptGbk, "ALPHA two", "beta", "gamma alpha alpha"}),
              Column(all, &RowView::nameText));
    EXPECT_EQ((std::vector<std::string>{kLocal, kQr, kMarket, kWeb}), Column(all, &RowView::uuid));
    // The local script has no icon. The others draw theirs at dest 3,3 to 33,21, so their text
    // starts at 35, while the local row's text starts at 3.
    EXPECT_EQ((std::vector<std::string>{"", "file='script\\qrico.png' dest='3,3,33,21'",
                                        "file='script\\marketico.png' dest='3,3,33,21'",
                                        "file='script\\webico.png' dest='3,3,33,21'"}),
              Column(all, &RowView::icon));
    EXPECT_EQ(3, all[0].textLeft);
    EXPECT_EQ(35, all[1].textLeft);
    // The count is the number of scripts followed by its unit.
    EXPECT_EQ("4个", countAll);

    ASSERT_EQ(3u, typed.size());
    EXPECT_EQ((std::vector<std::string>{"1", "2", "3"}), Column(typed, &RowView::number));
    // Numbering restarts at 1 for the filtered rows. Only the exact lower-case "alpha" is wrapped
    // in red markup, twice in gamma's name, while "Alpha" and "ALPHA" are listed but left
    // unmarked.
    EXPECT_EQ((std::vector<std::string>{"Alpha " + kScriptGbk, "ALPHA two",
                                        "gamma <c #FF0000>alpha</c> <c #FF0000>alpha</c>"}),
              Column(typed, &RowView::nameText));
    EXPECT_EQ("4个", countTyped);  // every script, not only the ones shown

    ASSERT_EQ(1u, clicked.size());
    EXPECT_EQ("ALPHA two", clicked[0].nameText);  // "TWO" is not written so in the name
    EXPECT_EQ(kQr, clicked[0].uuid);

    EXPECT_EQ(4u, refreshed.size());
    EXPECT_EQ("", searchAfterRefresh);
}

TEST_F(ScriptList, LinksFollowTheUpdateFlags) {
    // Web 102: a newer version offered. QR 101: withdrawn by the service. Market 301: current.
    store_->SetUpdateInfo(102, "2.0", "http://127.0.0.1:1/p/102.kzsp");
    store_->MarkUnavailable(101);
    CScriptMgrDlg dlg(*store_, *market_);
    std::vector<RowView> rows;
    test::Script script;
    script.Then([&] {
        rows = Rows(dlg);
        return true;
    });
    RunManager(dlg, script);

    ASSERT_EQ(4u, rows.size());
    struct Expected {
        const char* uuid;
        bool row, setting, update;
        std::string data;
        long long tag;
    };
    const Expected expected[] = {
        {kLocal, true, true, true, kLocal, -1},  // a local script: always, the UUID as data
        {kQr, false, false, false, "", 101},     // withdrawn: row disabled, delete still offered
        {kMarket, true, true, false, "", 301},   // current
        {kWeb, true, false, true, "http://127.0.0.1:1/p/102.kzsp", 102},
    };
    // Every row, the disabled withdrawn one included, must offer delete. The update tag is the web
    // id, which is -1 for the local script.
    for (size_t i = 0; i < 4; ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(e.uuid, rows[i].uuid);
        EXPECT_EQ(e.row, rows[i].rowEnabled) << e.uuid;
        EXPECT_EQ(e.setting, rows[i].settingEnabled) << e.uuid;
        EXPECT_EQ(e.update, rows[i].updateEnabled) << e.uuid;
        EXPECT_TRUE(rows[i].deleteEnabled) << e.uuid;
        EXPECT_EQ(e.data, rows[i].updateData) << e.uuid;
        EXPECT_EQ(e.tag, rows[i].updateTag) << e.uuid;
    }
}

// Feeds the manual check its results by hand: the web answer, then a failed market answer, then a
// market answer without records.
TEST_F(ScriptList, ManualCheckResults) {
    CScriptMgrDlg dlg(*store_, *market_);
    // Automatic mode is switched on first to show that a manual click turns it off.
    dlg.SetAutoCheckMode(true);
    // A check still runs elsewhere: the click shows the loading layer and starts nothing.
    webCheckDone = false;
    bool loadingAfterClick = false, autoAfterClick = true, loadingAfterWeb = true;
    test::Script script;
    script.Then(Click(&dlg, "refreash"));
    script.Then([&] { return dlg.FindControl("loading")->IsVisible(); });
    script.Then([&] {
        loadingAfterClick = true;
        autoAfterClick = dlg.AutoCheckMode();
        // Posting kWebCheckDone by hand plays the web worker's answer; in manual mode it hides the
        // loading layer and shows the closing tip.
        PostMessage(dlg.GetHWND(), script_messages::kWebCheckDone, 0, 0);
        return true;
    });
    script.Then(TipShows("检查完成，请选择脚本进行更新操作！"));
    script.Then([&] {
        loadingAfterWeb = dlg.FindControl("loading")->IsVisible();
        // A failed market answer and one with no records both lead to the same market failure tip.
        PostMessage(dlg.GetHWND(), script_messages::kShareVersions, kShareVersionsFailed, 0);
        return true;
    });
    script.Then(TipShows("获取脚本市场数据失败"));
    script.Then([&] {
        PostMessage(dlg.GetHWND(), script_messages::kShareVersions, kShareVersionsNone, 0);
        return true;
    });
    script.Then(TipShows("获取脚本市场数据失败"));
    RunManager(dlg, script);
    EXPECT_TRUE(loadingAfterClick);
    EXPECT_FALSE(autoAfterClick);
    EXPECT_FALSE(loadingAfterWeb);
    EXPECT_FALSE(webCheckDone);  // nothing was started, nothing set it
}

// In automatic mode the list is refilled only after both the market answer and the web answer have
// arrived, and no tip is shown.
TEST_F(ScriptList, AutomaticCheckRefillsOnceBothAnswersArrived) {
    CScriptMgrDlg dlg(*store_, *market_);
    dlg.SetAutoCheckMode(true);
    bool updateAfterMarket = true, updateAfterWeb = false;
    std::string tipAfterWeb = "?";
    test::Script script;
    script.Then([&] {
        // The market offers 3.0 of "beta" (installed 1.0): its update link opens once refilled.
        auto records = std::make_unique<MarketRecordList>(1);
        (*records)[0].scriptId = "301";
        (*records)[0].latestVersion = "3.0";
        (*records)[0].downloadUrl = "http://127.0.0.1:1/p/301.kzsp";
        // PostObjectInLParam passes the owned list through lParam. The step returns its result, so
        // a failed post is tried again with a new list.
        return PostObjectInLParam(dlg.GetHWND(), script_messages::kShareVersions, kShareVersionsRecords,
                                  std::move(records));
    });
    script.Then([&] { return OutstandingPosts() == 0; });  // the window took the list
    script.Then([&] {
        // Row 2 is beta, the market script with id 301; its update link is still closed because
        // only the market answer has arrived.
        updateAfterMarket = Rows(dlg)[2].updateEnabled;  // not refilled yet: the web answer is missing
        PostMessage(dlg.GetHWND(), script_messages::kWebCheckDone, 0, 0);
        return true;
    });
    // The refill is awaited by polling beta's update link itself.
    script.Then([&] { return Rows(dlg)[2].updateEnabled; });
    script.Then([&] {
        updateAfterWeb = true;
        tipAfterWeb = TipText();
        return true;
    });
    RunManager(dlg, script);
    EXPECT_FALSE(updateAfterMarket);
    EXPECT_TRUE(updateAfterWeb);
    EXPECT_EQ("", tipAfterWeb);  // automatic mode tells nothing
    ScriptInfo beta = update_test::Find(*store_, kMarket);
    EXPECT_TRUE(beta.updateAvailable);
    EXPECT_EQ("3.0", beta.newVersion);
    EXPECT_EQ("http://127.0.0.1:1/p/301.kzsp", beta.downloadUrl);
}

// Each case posts a result with its code in wParam and its tag in lParam and expects the loading
// layer to hide. A non-zero tag, or a failed QR download, must leave the tip empty.
TEST_F(ScriptList, InstallResultsShowTheirTips) {
    struct Case {
        UINT message;
        WPARAM code;
        LPARAM tag;
        const char* tip;  // "" none
    };
    const Case cases[] = {
        {script_messages::kQrImportDone, kQrImportInstalled, 0, "脚本更新成功"},
        {script_messages::kLocalUpdateDone, 1, 0, "更新脚本成功"},
        {script_messages::kLocalUpdateDone, 0, 0, "更新脚本失败"},
        {script_messages::kShareDownloadDone, kShareDownloadInstalled, 0, "下载脚本成功"},
        {script_messages::kShareDownloadDone, kShareDownloadFailed, 0, "下载脚本失败"},
        {script_messages::kShareDownloadDone, kShareDownloadNoRecord, 0, "下载脚本失败"},
        {script_messages::kShareDownloadDone, kShareDownloadFailed, 1, ""},
        {script_messages::kQrImportDone, kQrImportInstalled, 1, ""},
        {script_messages::kQrImportDone, kQrImportDownloadFailed, 0, ""},
    };
    CScriptMgrDlg dlg(*store_, *market_);
    test::Script script;
    for (const Case& c : cases) {
        script.Then([&dlg] {
            // Each case starts by hiding the previous tip and showing the loading layer, so the
            // checks that follow see only this message's effect.
            HideMessageTip();
            dlg.FindControl("loading")->SetVisible(true);
            return true;
        });
        // c is captured by value so that each step keeps its own case.
        script.Then([&dlg, c] { return PostMessage(dlg.GetHWND(), c.message, c.code, c.tag) != FALSE; });
        script.Then([&dlg] { return !dlg.FindControl("loading")->IsVisible(); });
        if (*c.tip) {
            script.Then(TipShows(c.tip));
        } else {
            script.Then([c] {
                // When no tip is expected, pumping messages for 300 ms gives a late tip time to
                // appear before the text is checked to be empty.
                test::PumpFor(300);
                EXPECT_EQ("", TipText()) << c.message << " " << c.code << " " << c.tag;
                return true;
            });
        }
    }
    RunManager(dlg, script);
}

TEST_F(ScriptList, DeleteRemovesTheScriptAndItsMarketRecord) {
    MarketRecord record;
    record.scriptId = "301";
    record.scriptName = "beta";
    record.uuid = kMarket;
    // Marking beta as installed writes the market file with id 301, which the next assertion
    // confirms before any delete.
    market_->MarkInstalled(record);
    const std::string marketFile = programDir_ + "config\\marketdownload.cfg";
    ASSERT_NE(std::string::npos, update_test::ReadFile(marketFile).find("\"301\""));
    // Package files for beta are placed in userScriptDir so that their removal can be checked
    // after the delete.
    update_test::WritePackageFiles(store_->userScriptDir(), kMarket);

    CScriptMgrDlg dlg(*store_, *market_);
    std::vector<std::string> uuids;
    test::Script script;
    script.Then(ClickRowLink(dlg, kMarket, "delscript"));
    // The delete is complete once one row is gone; the remaining rows keep their order.
    script.Then([&] { return Rows(dlg).size() == 3; });
    script.Then([&] {
        for (const auto& r : Rows(dlg)) uuids.push_back(r.uuid);
        return true;
    });
    RunManager(dlg, script);

    EXPECT_EQ((std::vector<std::string>{kLocal, kQr, kWeb}), uuids);
    EXPECT_FALSE(market_->Contains("301"));
    EXPECT_FALSE(update_test::FileExists(marketFile));  // its only record went
    EXPECT_TRUE(store_->IsUuidFree(kMarket));
    EXPECT_FALSE(update_test::FileExists(store_->userScriptDir() + kMarket + ".kzsp"));
    // The list file no longer names it.
    CScriptManager reread(programDir_, programDir_ + "user\\");
    EXPECT_TRUE(reread.IsUuidFree(kMarket));
    // kLocal must still be taken, which shows the reread list still holds the other scripts.
    EXPECT_FALSE(reread.IsUuidFree(kLocal));
}
