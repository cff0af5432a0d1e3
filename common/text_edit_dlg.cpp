/*
 * A modal dialog asks for a name and closes with the typed text as its result. An empty text, or
 * one already in the forbidden set, is refused with a tip over the dialog. The save button and
 * Enter in the edit both go through Save. ShowTextEdit returns the result, which stays empty when
 * the dialog is closed any other way.
 */
#include "common/text_edit_dlg.h"

#include "common/message_box.h"
#include "ui/edit.h"

namespace {
// Posted to itself once shown: the activation gives the focus to the window, the edit takes it.
constexpr UINT kFocusEditMessage = WM_APP + 17;
}  // namespace

CTextEditDlg::CTextEditDlg(const std::string& title, const std::set<std::string>& forbidden)
    : title_(title), forbidden_(forbidden) {}

void CTextEditDlg::InitWindow() {
    if (ui::CControlUI* title = FindControl("title")) title->SetText(title_);
    CenterWindow();
    PostMessageA(GetHWND(), kFocusEditMessage, 0, 0);
}

LRESULT CTextEditDlg::HandleMessage(UINT message, WPARAM, LPARAM, bool& handled) {
    handled = false;
    if (message == kFocusEditMessage) {
        handled = true;
        if (ui::CControlUI* edit = FindControl("edit")) edit->SetFocus();
    }
    return 0;
}

void CTextEditDlg::Save() {
    ui::CControlUI* edit = FindControl("edit");
    std::string text = edit ? edit->GetText() : std::string();  // as typed, not trimmed
    if (text.empty()) {
        ShowMessageTip(GetHWND(), "输入不能为空");
        return;
    }
    // The check is exact and case-sensitive: with "A" forbidden, "a" or "A " is accepted.
    if (forbidden_.count(text) != 0) {
        ShowMessageTip(GetHWND(), "不允许同名");
        return;
    }
    result_ = text;
    Close(IDOK);
}

void CTextEditDlg::Notify(ui::TNotifyUI& msg) {
    if (msg.sender && msg.sender->GetName() == "save" && msg.type == "click") {
        Save();
        return;
    }
    if (msg.sender && msg.sender->GetName() == "edit" && msg.type == "return") {
        // Enter in the entry saves like the button.
        Save();
        return;
    }
    ui::CSkinWindow::Notify(msg);
}

std::string ShowTextEdit(HWND owner, const std::string& title, const std::set<std::string>& forbidden) {
    CTextEditDlg dialog(title, forbidden);
    // A failed Create returns an empty string, the same as a dialog closed without saving.
    if (!dialog.Create(owner, "TextEdit", WS_OVERLAPPEDWINDOW, 0)) return std::string();
    dialog.ShowModal();
    return dialog.GetResult();
}
