// Shared by the script dialog tests: a scratch program folder with a script store and a market
// store of its own, the stand-in script service, valid script packages made with minizip, and
// steps that drive the real windows (clicks, typing) and read what they show.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scripts/dialogs/script_mgr_dlg.h"
#include "scripts/market_download_store.h"
#include "scripts/script_manager.h"
#include "ui_test_support.h"
#include "update_check_support.h"

namespace dialog_test {

// What one list row shows.
struct RowView {
    std::string uuid;
    std::string number;     // label "no"
    std::string nameText;   // label "scriptname", markup included
    std::string icon;       // its background image description
    long textLeft = 0;      // its left text padding
    bool rowEnabled = true;
    bool settingEnabled = false;
    bool updateEnabled = false;
    bool deleteEnabled = false;
    std::string updateData;  // user data of "updatescript"
    long long updateTag = 0;
};
std::vector<RowView> Rows(CScriptMgrDlg& dlg);

// The tip's current text ("" when none is shown).
std::string TipText();
// A step that is done once the tip shows `text`.
test::Script::Step TipShows(const std::string& text);
// Clicks the named control of a window (the first of that name), once the window is visible.
test::Script::Step Click(ui::CSkinWindow* window, const std::string& name);
// Clicks the link `name` of the row of `uuid`.
test::Script::Step ClickRowLink(CScriptMgrDlg& dlg, const std::string& uuid, const std::string& name);
// Clicks into the edit `name` and types `text` (ASCII letters and digits), then Return when asked.
test::Script::Step TypeInto(ui::CSkinWindow* window, const std::string& name, const std::wstring& text, bool enter);
// The toolkit window of this process with this class, visible; null when there is none.
ui::CSkinWindow* VisibleWindow(const char* className);

// Opens `window` without owner, runs `script` inside its modal loop and closes it at the end; a
// step that timed out fails the test.
void RunWindow(ui::CSkinWindow& window, const char* text, test::Script& script);

// A zip package the store accepts (a compiled script and a settings file).
std::string MakePackage(const std::string& path);

// A scratch program folder with a store and a market store on it; the quit signal and the
// workers are set up and ended around each test.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Reopens the stores on the folder (after the scripts file was written).
    void OpenStores();
    // Opens the manager, runs `script` inside its modal loop, closes it at the end.
    void RunManager(CScriptMgrDlg& dlg, test::Script& script);

    std::string programDir_;
    std::unique_ptr<CScriptManager> store_;
    std::unique_ptr<MarketDownloadStore> market_;
};

}  // namespace dialog_test
