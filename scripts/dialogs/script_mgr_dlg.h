// CScriptMgrDlg: the list of installed scripts with their operations (layout scriptmgr.xml):
// search, the update check against the script services, upload of a local package, QR import,
// update of one script, delete, and the way to a script's run configurations. The start-script
// dialog derives from it; on its own it opens as "ScriptMgrWnd".
//
// Everything that waits on the network runs on the script workers (scripts/install_threads.h,
// scripts/update_check_threads.h); their results come back as the messages of
// scripts/script_messages.h and are handled here. The window works on a script store and a market
// store given at construction (the process-wide ones by default), so tests run it on their own.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "protocol/script_info.h"
#include "scripts/dialogs/file_choice.h"
#include "ui/skin_window.h"

class CScriptManager;
class MarketDownloadStore;

namespace ui {
class CListUI;
class CEditUI;
class CControlUI;
}  // namespace ui

// The script list changed: clear the search and fill the list again (both parameters 0).
constexpr UINT kScriptListRefresh = 3082;

class CScriptMgrDlg : public ui::CSkinWindow {
public:
    // Opens the run configurations of a script (the start-script dialog provides it).
    using RunConfigOpener = std::function<void(const std::string& uuid, HWND owner)>;

    CScriptMgrDlg();
    CScriptMgrDlg(CScriptManager& store, MarketDownloadStore& market);

    const char* GetWindowClassName() const override { return "ScriptMgrWnd"; }
    std::string GetSkinFile() override { return "scriptmgr.xml"; }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

    // Empties the list and lists the scripts whose name holds the search text (Latin letters
    // compared without regard to case), numbered from 1; "usercount" counts every script.
    void FillScriptList();
    // Starts the web and the market update check when no check runs; false when one still runs.
    bool StartUpdateCheck();

    // Set by the start-script dialog when it opens (its check runs without "loading" and refills
    // the list once both answers arrived); cleared by "检查更新".
    void SetAutoCheckMode(bool on) { autoCheckMode_ = on; }
    bool AutoCheckMode() const { return autoCheckMode_; }

    // Empty: the system's open-file dialog.
    void SetFileChooser(FileChooser chooser) { chooseFiles_ = std::move(chooser); }
    void SetRunConfigOpener(RunConfigOpener opener) { openRunConfig_ = std::move(opener); }

    ui::CListUI* ScriptList() const { return list_; }
    const std::string& SearchText() const { return searchText_; }

    // The row text of a script name: every occurrence of `search` (exact bytes) wrapped in
    // "<c #FF0000>" and "</c>".
    static std::string HighlightName(const std::string& name, const std::string& search);
    // Whether `name` holds `search` when lower-case Latin letters of both count as upper-case.
    static bool NameMatches(const std::string& name, const std::string& search);

protected:
    // The window told when the list changed (kScriptListRefresh): the open start-script dialog,
    // which is this window itself when it derives from the manager.
    virtual HWND ListOwnerWindow() const { return GetHWND(); }

    CScriptManager& store_;       // borrowed; outlives the window
    MarketDownloadStore& market_;  // borrowed; outlives the window

private:
    void AddScriptRow(const ScriptInfo& script, int number);
    void ShowLoading(bool show);

    void OnSearch();
    void OnCheckClicked();
    void OnUpload();
    void OnQrImport();
    void OnUpdateScript(ui::CControlUI* button);
    void OnDeleteScript(ui::CControlUI* button);
    void OnRunConfig(ui::CControlUI* button);

    void OnWebCheckDone();
    void OnMarketVersions(WPARAM code, LPARAM records);
    void OnInstallResult(UINT message, WPARAM code, LPARAM tag);
    // In automatic mode: refills once both answers arrived; otherwise hides "loading" and refills.
    void RefillAfterCheck();

    std::string searchText_;
    bool autoCheckMode_ = false;
    bool webDone_ = false;     // the web check answered (automatic mode)
    bool marketDone_ = false;  // the market check answered (automatic mode)
    FileChooser chooseFiles_;
    RunConfigOpener openRunConfig_;

    ui::CListUI* list_ = nullptr;     // borrowed from the window's tree
    ui::CEditUI* search_ = nullptr;   // borrowed
    ui::CControlUI* count_ = nullptr;  // borrowed
    ui::CControlUI* loading_ = nullptr;  // borrowed
};

// The row of `uuid` in the manager's list, or null.
ui::CControlUI* FindScriptRow(ui::CListUI* list, const std::string& uuid);
