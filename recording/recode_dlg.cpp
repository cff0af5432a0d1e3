/*
 * Implements the naming dialog of a stopped recording. OnSure checks the trimmed name against the
 * store, finishes the recording under it and tells the bar and the parent client. MayClose handles
 * every close request: while the store is not idle it asks first, then finishes the store without
 * a name. It clears bar_ before telling the bar, so OnFinalMessage, which runs once the window is
 * destroyed, does not report the dialog a second time and only deletes the object.
 */
#include "recording/recode_dlg.h"

#include "common/main_log.h"
#include "common/message_box.h"
#include "common/parent_link.h"
#include "recording/recode_store.h"
#include "recording/recording_texts.h"
#include "recording/recording_bar.h"
#include "ui/edit.h"

namespace {

constexpr int kStatPlanSaved = 100019;

// What the user is told when the plan could not be entered in the plan list. The recording
// itself stays on disk, unlisted.
const char* SaveFailureText(RecodeFinishResult result) {
    // Only the two list failures have a text; Saved and any other result give nullptr, and OnSure
    // then shows no message.
    switch (result) {
        case RecodeFinishResult::ListNotAPlanList:
            return "方案保存失败：方案列表文件已损坏，本次录制未加入方案列表";
        case RecodeFinishResult::ListUnwritable:
            return "方案保存失败：无法写入方案列表，本次录制未加入方案列表";
        default:
            return nullptr;
    }
}

}  // namespace

// An all-blank text gives the empty string; "  a b \n" becomes "a b", with the inner space kept.
std::string TrimPlanName(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

CRecodeDlg* CRecodeDlg::Open(CRecordingBar& bar) {
    auto* dialog = new CRecodeDlg(bar);
    HWND hwnd = dialog->Create(bar.OwnerWindow(), kWindowText, WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOOLWINDOW);
    // No window exists, so OnFinalMessage will never run; the object must be deleted here.
    if (hwnd == nullptr) {
        delete dialog;
        return nullptr;
    }
    dialog->ShowWindow(true, true);
    SetFocus(hwnd);
    // The name field also gets the skin's control focus, so typing goes straight into it.
    if (ui::CControlUI* name = dialog->FindControl("filename")) dialog->SetFocusControl(name);
    return dialog;
}

void CRecodeDlg::InitWindow() {
    CenterWindow();
    if (ui::CControlUI* title = FindControl("title")) title->SetText("请为当前方案命名");
    if (ui::CControlUI* name = FindControl("filename")) name->SetText(kDefaultName);
    // Switches the skin to its save page: mainbk hidden, savebk shown.
    if (ui::CControlUI* main = FindControl("mainbk")) main->SetVisible(false);
    if (ui::CControlUI* save = FindControl("savebk")) save->SetVisible(true);
}

void CRecodeDlg::Notify(ui::TNotifyUI& msg) {
    // Only clicks on close and sure are taken here; every other notification, including other
    // clicks, goes to the base class.
    if (msg.type == "click" && msg.sender != nullptr) {
        const std::string& name = msg.sender->GetName();
        if (name == "close") {
            Close(IDCANCEL);
            return;
        }
        if (name == "sure") {
            OnSure();
            return;
        }
    }
    ui::CSkinWindow::Notify(msg);
}

void CRecodeDlg::OnSure() {
    if (bar_ == nullptr) return;
    ui::CControlUI* edit = FindControl("filename");
    // A missing edit control counts as an empty name.
    const std::string name = TrimPlanName(edit != nullptr ? edit->GetText() : std::string());
    if (name.empty()) {
        ShowMessageBoxOK(GetHWND(), recording_text::kEmptyName, recording_text::kBoxTitle, true);
        return;
    }
    CRecodeStore& store = bar_->RecodeStore();
    // Both checks come before Finish, so a refused name leaves the recording open and the dialog
    // up for another try.
    if (store.IsNameUsed(name)) {
        ShowMessageBoxOK(GetHWND(), recording_text::kNameUsed, recording_text::kBoxTitle, true);
        return;
    }
    const RecodeFinishResult result = store.Finish(name, false);
    if (result == RecodeFinishResult::Saved) {
        bar_->ReportStat(kStatPlanSaved);
        // The parent is told of the saved plan first, then that naming is over.
        bar_->PostToParent(ParentPost::kPlanSaved, std::string());
        bar_->PostToParent(ParentPost::kNamingClosed, std::string());
    } else if (const char* failure = SaveFailureText(result)) {
        // The parent client is not told of a saved plan that is not in the list.
        if (CMainLog* log = CMainLog::Get())
            log->Write("plan not saved, result %d", static_cast<int>(result));
        ShowMessageBoxOK(GetHWND(), failure, recording_text::kBoxTitle, true);
    }
    // The dialog closes after Finish whatever the result; a result that is neither Saved nor one
    // of the two list failures closes it without a message.
    Close(IDOK);
}

bool CRecodeDlg::MayClose() {
    if (bar_ == nullptr) return true;
    CRecodeStore& store = bar_->RecodeStore();
    // Only an unfinished recording needs the question; when ShowMessageBoxOK returns true the
    // close is refused and the recording goes on.
    if (store.GetState() != RecodeState::Idle) {
        if (ShowMessageBoxOK(GetHWND(), recording_text::kCloseQuestion, recording_text::kBoxTitle))
            return false;
        store.Finish(std::string(), true);
    }
    // bar_ is cleared before the call, so that OnFinalMessage no longer sees a bar to tell.
    CRecordingBar* bar = bar_;
    bar_ = nullptr;
    bar->RecodeDlgGone(this, true);
    return true;
}

LRESULT CRecodeDlg::HandleMessage(UINT message, WPARAM, LPARAM, bool& handled) {
    // Otherwise handled stays as the caller passed it and 0 is returned, so an allowed WM_CLOSE
    // goes on to the usual close handling.
    if (message == WM_CLOSE && !MayClose()) {
        handled = true;  // the recording goes on; the dialog stays
    }
    return 0;
}

void CRecodeDlg::OnFinalMessage(HWND) {
    // Gone without a close request (its owner went first): the bar only forgets it.
    if (bar_ != nullptr) bar_->RecodeDlgGone(this, false);
    // The object owns itself, and this is its last use; the window is already gone.
    delete this;
}
