/*
 * Builds and runs the script manager window. FillScriptList rebuilds the rows from the store,
 * filtered by the search text, and each row keeps its script's uuid as user data so that the link
 * handlers find their script through RowOf. Click and return notifications go to handlers that
 * either act on the store at once or start a worker whose answer returns through HandleMessage.
 * Update checks expect two answers, web and market: in automatic mode the list is refilled only
 * once both arrive, otherwise after each. Changes to the list are announced to ListOwnerWindow
 * with kScriptListRefresh, which clears the search and refills the list.
 */
#include "scripts/dialogs/script_mgr_dlg.h"

#include <memory>

#include "common/message_box.h"
#include "common/window_post.h"
#include "scripts/dialogs/qr_script_dlg.h"
#include "scripts/dialogs/script_update_dlg.h"
#include "scripts/install_threads.h"
#include "scripts/market_download_store.h"
#include "scripts/script_manager.h"
#include "scripts/script_messages.h"
#include "scripts/update_check_flags.h"
#include "scripts/update_check_threads.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/edit.h"
#include "ui/label.h"
#include "ui/list.h"

namespace {

constexpr ui::Argb kLinkColor = 0xFF3B83E1;
constexpr ui::Argb kLinkDisabledColor = 0xFFC9CDD4;

const char* IconOf(int type) {
    switch (static_cast<ScriptType>(type)) {
        case ScriptType::QrImport: return "file='script\\qrico.png' dest='3,3,33,21'";
        case ScriptType::Market: return "file='script\\marketico.png' dest='3,3,33,21'";
        case ScriptType::Web: return "file='script\\webico.png' dest='3,3,33,21'";
        default: return nullptr;
    }
}

ui::CButtonUI* NewLink(const char* name, const char* text, const char* tip, int width, bool enabled) {
    auto* link = new ui::CButtonUI();
    link->SetName(name);
    link->SetText(text);
    link->SetToolTip(tip);
    link->SetFixedWidth(width);
    link->SetFixedHeight(20);
    link->SetTextColor(kLinkColor);
    link->SetDisabledTextColor(kLinkDisabledColor);
    link->SetEnabled(enabled);
    return link;
}

// Only ASCII a to z change; all other bytes, including those of multi-byte characters, stay as
// they are, so non-Latin text must match exactly.
char UpperLatin(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperLatin(const std::string& text) {
    std::string upper(text);
    for (char& c : upper) c = UpperLatin(c);
    return upper;
}

}  // namespace

// Rows carry the script uuid as user data; a null list or an unknown uuid yields null.
ui::CControlUI* FindScriptRow(ui::CListUI* list, const std::string& uuid) {
    for (int i = 0; list && i < list->GetCount(); ++i) {
        if (list->GetItemAt(i)->GetUserData() == uuid) return list->GetItemAt(i);
    }
    return nullptr;
}

CScriptMgrDlg::CScriptMgrDlg() : CScriptMgrDlg(CScriptManager::GetInstance(), MarketDownloadStore::GetInstance()) {}

CScriptMgrDlg::CScriptMgrDlg(CScriptManager& store, MarketDownloadStore& market) : store_(store), market_(market) {}

void CScriptMgrDlg::InitWindow() {
    list_ = Find<ui::CListUI>("userscript");
    search_ = Find<ui::CEditUI>("searchtext");
    count_ = FindControl("usercount");
    loading_ = FindControl("loading");
    FillScriptList();
}

bool CScriptMgrDlg::NameMatches(const std::string& name, const std::string& search) {
    // An empty search matches every name.
    return search.empty() || UpperLatin(name).find(UpperLatin(search)) != std::string::npos;
}

// Here the search is taken as exact bytes, so a name that NameMatches admits only through case
// folding shows without highlight. With name "abXab" and search "ab", each pass appends the text
// before the match and then the wrapped match, giving two wrapped "ab" around an unchanged "X".
std::string CScriptMgrDlg::HighlightName(const std::string& name, const std::string& search) {
    if (search.empty()) return name;
    std::string out;
    size_t from = 0;
    for (size_t at = name.find(search); at != std::string::npos; at = name.find(search, from)) {
        out.append(name, from, at - from);
        out += "<c #FF0000>" + search + "</c>";
        from = at + search.size();
    }
    out.append(name, from, std::string::npos);
    return out;
}

void CScriptMgrDlg::FillScriptList() {
    if (!list_) return;
    list_->RemoveAll();
    const std::vector<ScriptInfo> scripts = store_.GetScriptList();
    int shown = 0;
    for (const ScriptInfo& script : scripts) {
        // The row number counts shown rows only, so a filtered list is still numbered 1, 2, 3
        // without gaps.
        if (NameMatches(script.ScriptName, searchText_)) AddScriptRow(script, ++shown);
    }
    // This counts all scripts, not only those that match the search.
    if (count_) count_->SetText(std::to_string(scripts.size()) + "个");
}

void CScriptMgrDlg::AddScriptRow(const ScriptInfo& script, int number) {
    auto* row = new ui::CListContainerElementUI();
    row->SetFixedHeight(25);
    // The uuid stored here is what the link handlers read back through RowOf to find the script.
    row->SetUserData(script.UUID);

    auto* no = new ui::CLabelUI();
    no->SetName("no");
    no->SetFixedWidth(45);
    no->SetAttribute("align", "center");
    no->SetText(std::to_string(number));
    row->Add(no);

    auto* name = new ui::CLabelUI();
    name->SetName("scriptname");
    name->SetFixedWidth(280);
    name->SetAttribute("align", "left");
    name->SetAttribute("padding", "5,0,0,0");
    name->SetShowHtml(true);
    name->SetTextColor(0xFF1F2329);
    if (const char* icon = IconOf(script.Type)) {
        // The wider left padding leaves room for the icon, which is drawn from x 3 to 33.
        name->SetTextPadding(RECT{35, 0, 0, 0});
        name->SetBkImage(icon);
    } else {
        name->SetTextPadding(RECT{3, 0, 0, 0});
    }
    name->SetText(HighlightName(script.ScriptName, searchText_));
    row->Add(name);

    // WebID -1 marks a script installed from a local package; its settings and update links are
    // always enabled.
    const bool local = script.WebID == -1;
    auto* links = new ui::CHorizontalLayoutUI();
    links->SetAttribute("width", "176");
    links->SetAttribute("height", "20");
    // For a web script, settings are enabled only when no update waits and the script is
    // available; the update link is enabled only when an update waits and the script is available.
    links->Add(NewLink("setting", "设置管理", "设置", 50, local || (!script.updateAvailable && !script.unavailable)));
    ui::CButtonUI* update = NewLink("updatescript", "更新", "更新", 30, local || (script.updateAvailable && !script.unavailable));
    update->SetAttribute("padding", "10,2,0,0");
    // The id passes through INT_PTR so that -1 survives the round trip through the unsigned tag
    // read back in OnUpdateScript.
    update->SetTag(static_cast<UINT_PTR>(static_cast<INT_PTR>(script.WebID)));
    // Local scripts keep their uuid here and web scripts their download address; OnUpdateScript
    // reads whichever applies.
    update->SetUserData(local ? script.UUID : script.downloadUrl);
    links->Add(update);
    auto* remove = NewLink("delscript", "删除", "删除", 30, true);
    remove->SetAttribute("padding", "10,2,0,0");
    links->Add(remove);
    row->Add(links);

    list_->Add(row);
    row->SetEnabled(!script.unavailable);
}

void CScriptMgrDlg::ShowLoading(bool show) {
    if (loading_) loading_->SetVisible(show);
}

bool CScriptMgrDlg::StartUpdateCheck() {
    if (!webCheckDone || !marketCheckDone) return false;
    webCheckDone = false;
    marketCheckDone = false;
    if (!CCheckScriptUpdateThread::Start(GetHWND(), store_)) webCheckDone = true;
    if (!store_.StartMarketVersionCheck(GetHWND())) marketDone_ = true;
    return true;
}

void CScriptMgrDlg::Notify(ui::TNotifyUI& msg) {
    const std::string name = msg.sender ? msg.sender->GetName() : std::string();
    if (msg.type == "click") {
        if (name == "refreash") return OnCheckClicked();
        if (name == "upload") return OnUpload();
        if (name == "updatescript") return OnUpdateScript(msg.sender);
        if (name == "delscript") return OnDeleteScript(msg.sender);
        if (name == "setting") return OnRunConfig(msg.sender);
        if (name == "qrbtn") return OnQrImport();
        if (name == "serach") return OnSearch();
    } else if (msg.type == "return" && name == "searchtext") {
        return OnSearch();
    }
    ui::CSkinWindow::Notify(msg);
}

void CScriptMgrDlg::OnSearch() {
    // Without the edit control the search is empty, which lists every script.
    searchText_ = search_ ? search_->GetText() : std::string();
    FillScriptList();
}

void CScriptMgrDlg::OnCheckClicked() {
    ShowLoading(true);
    // A manual check leaves automatic mode, so each answer hides the loading mark and refills the
    // list.
    autoCheckMode_ = false;
    StartUpdateCheck();
}

void CScriptMgrDlg::OnUpload() {
    std::vector<std::string> taken;
    store_.GetOtherScriptNames(std::string(), taken);
    // The names the store reports go to the dialog as a set.
    CSciptUpdateDlg dialog(std::set<std::string>(taken.begin(), taken.end()));
    dialog.SetFileChooser(chooseFiles_);
    if (!dialog.Create(GetHWND(), "SciptUpdate", WS_POPUP, WS_EX_TOOLWINDOW)) return;
    if (auto* title = dialog.FindControl("title")) title->SetText("脚本上传");
    dialog.CenterWindow();
    dialog.ShowModal();
    // Closed without saving: nothing is installed, even when a file had been chosen.
    if (!dialog.Saved() || dialog.ChosenFile().empty()) return;
    // The modal loop can outlast this window; nothing is imported when the window is gone or
    // hidden.
    if (!IsWindow(GetHWND()) || !IsWindowVisible(GetHWND())) return;
    std::string uuid;
    // New identifiers are drawn until the store reports one as free.
    do {
        uuid = NewIdentifier();
    } while (!store_.IsUuidFree(uuid));
    // Imported as a local script, with web id -1 and no download address, so its row gets the
    // local links.
    if (store_.ImportPackage(dialog.ChosenFile(), dialog.EnteredName(), uuid, static_cast<int>(ScriptType::Local),
                             false, -1, std::string()))
        PostMessage(ListOwnerWindow(), kScriptListRefresh, 0, 0);
}

void CScriptMgrDlg::OnQrImport() {
    CQRScriptDlg dialog(store_);
    dialog.SetFileChooser(chooseFiles_);
    dialog.SetListOwnerWindow(ListOwnerWindow());
    if (!dialog.Create(GetHWND(), "QRScriptDlg", WS_POPUP, WS_EX_TOOLWINDOW)) return;
    dialog.CenterWindow();
    // Nothing follows the close: the QR dialog itself tells ListOwnerWindow when a script was
    // installed.
    dialog.ShowModal();
}

namespace {
// The list row a link button sits in.
ui::CControlUI* RowOf(ui::CControlUI* control) {
    while (control && !dynamic_cast<ui::CListContainerElementUI*>(control)) control = control->GetParent();
    // Walks up from the clicked link through its layout to the list row that holds the uuid; null
    // when the control is not inside a row.
    return control;
}
}  // namespace

void CScriptMgrDlg::OnUpdateScript(ui::CControlUI* button) {
    ui::CControlUI* row = RowOf(button);
    if (!row) return;
    const std::string uuid = row->GetUserData();
    // This reverses the cast in AddScriptRow, so a tag of -1 marks a local script.
    const int webId = static_cast<int>(static_cast<INT_PTR>(button->GetTag()));
    ScriptInfo script;
    // The store is read again because the row may be stale.
    if (!store_.FindScript(uuid, script)) return;  // gone since the list was filled
    if (webId == -1) {
        // A local script is updated from a package the user picks; cancelling changes nothing.
        const std::string file = ChooseOneFile(chooseFiles_, GetHWND(), kPackageFileFilter);
        if (file.empty()) return;
        ShowLoading(true);
        // For a local script the button's user data is its uuid.
        if (!CUpdateScripThread::Start(GetHWND(), file, script.ScriptName, button->GetUserData(), store_))
            ShowLoading(false);
        return;
    }
    const std::string address = button->GetUserData();
    bool started;
    // Market scripts go through the market download worker. Other web scripts are imported again
    // with force set, unlike the QR dialog's first import.
    if (script.Type == static_cast<int>(ScriptType::Market)) {
        MarketRecord record;
        record.scriptName = script.ScriptName;
        record.scriptId = std::to_string(webId);
        record.downloadUrl = address;
        record.uuid = uuid;
        record.latestVersion = script.newVersion;
        started = CDownloadShareScriptThread::Start(GetHWND(), record, true, 0, store_, market_);
    } else {
        CImportQRScripThread::Request request;
        request.downloadUrl = address;
        request.scriptId = std::to_string(webId);
        request.scriptName = script.ScriptName;
        request.qrImport = true;
        request.force = true;
        request.tag = 0;
        started = CImportQRScripThread::Start(GetHWND(), request, store_);
    }
    // The loading mark stays only when a worker started; its answer hides it again in
    // OnInstallResult.
    ShowLoading(started);
}

void CScriptMgrDlg::OnDeleteScript(ui::CControlUI* button) {
    ui::CControlUI* row = RowOf(button);
    if (!row) return;
    const std::string uuid = row->GetUserData();
    const int webId = store_.GetWebId(uuid);
    // For a web script, the market record is removed by web id before the script itself is
    // deleted.
    if (webId != -1) market_.Remove(std::to_string(webId));
    // The refresh is posted only when the store reports a deletion.
    if (store_.DeleteScript(uuid)) PostMessage(ListOwnerWindow(), kScriptListRefresh, 0, 0);
}

void CScriptMgrDlg::OnRunConfig(ui::CControlUI* button) {
    ui::CControlUI* row = RowOf(button);
    if (row && openRunConfig_) openRunConfig_(row->GetUserData(), GetHWND());
}

void CScriptMgrDlg::RefillAfterCheck() {
    if (autoCheckMode_) {
        // Automatic mode waits for both answers, then resets the flags for the next check.
        if (!webDone_ || !marketDone_) return;
        webDone_ = false;
        marketDone_ = false;
        FillScriptList();
        return;
    }
    // Manual mode refills on each answer, so the list is filled twice for each check.
    ShowLoading(false);
    FillScriptList();
}

void CScriptMgrDlg::OnWebCheckDone() {
    if (autoCheckMode_)
        webDone_ = true;
    else
        ShowMessageTip(GetHWND(), "检查完成，请选择脚本进行更新操作！");
    RefillAfterCheck();
}

void CScriptMgrDlg::OnMarketVersions(WPARAM code, LPARAM records) {
    // On failure marketDone_ stays unset, so in automatic mode this round's refill does not
    // happen.
    if (code != kShareVersionsRecords) {
        ShowMessageTip(GetHWND(), "获取脚本市场数据失败");
        return;
    }
    std::unique_ptr<MarketRecordList> list = TakePostedObject<MarketRecordList>(static_cast<uintptr_t>(records));
    if (!list) return;  // not a list this process posted
    market_.ApplyServiceList(*list, false);
    // The list is freed before the refill.
    list.reset();
    marketDone_ = true;
    RefillAfterCheck();
}

void CScriptMgrDlg::OnInstallResult(UINT message, WPARAM code, LPARAM tag) {
    ShowLoading(false);
    if (message == script_messages::kQrImportDone) {
        // A tag of 1 suppresses the tips; requests from this window carry tag 0.
        if (tag != 1 && code == kQrImportInstalled) ShowMessageTip(GetHWND(), "脚本更新成功");
        FillScriptList();
    } else if (message == script_messages::kLocalUpdateDone) {
        // The local update worker answers 1 on success.
        ShowMessageTip(GetHWND(), code == 1 ? "更新脚本成功" : "更新脚本失败");
        FillScriptList();
    } else if (code == kShareDownloadInstalled) {
        if (tag != 1) ShowMessageTip(GetHWND(), "下载脚本成功");
        FillScriptList();
    } else if (tag != 1) {
        ShowMessageTip(GetHWND(), "下载脚本失败");
    }
}

LRESULT CScriptMgrDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    switch (message) {
        case kScriptListRefresh:
            // The search is cleared so that the refilled list shows every script, including one
            // just added.
            if (search_) search_->SetText(std::string());
            searchText_.clear();
            FillScriptList();
            break;
        case script_messages::kQrImportDone:
        case script_messages::kLocalUpdateDone:
        case script_messages::kShareDownloadDone:
            OnInstallResult(message, wParam, lParam);
            break;
        case script_messages::kWebCheckDone:
            OnWebCheckDone();
            break;
        case script_messages::kShareVersions:
            OnMarketVersions(wParam, lParam);
            break;
        default:
            return ui::CSkinWindow::HandleMessage(message, wParam, lParam, handled);
    }
    handled = true;
    return 0;
}
