#include "scripts/dialogs/script_update_dlg.h"

#include "common/message_box.h"

namespace {
// The last part of a path (after the last backslash or slash).
std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

void CSciptUpdateDlg::Notify(ui::TNotifyUI& msg) {
    const std::string name = msg.sender ? msg.sender->GetName() : std::string();
    if (msg.type == "click" && name == "choose") return OnChoose();
    if (msg.type == "click" && name == "save") return OnSave();
    ui::CSkinWindow::Notify(msg);
}

void CSciptUpdateDlg::OnChoose() {
    const std::string file = ChooseOneFile(chooseFiles_, GetHWND(), kPackageFileFilter);
    if (file.empty()) return;
    chosenFile_ = file;
    const std::string fileName = FileNameOf(chosenFile_);
    if (auto* label = FindControl("selfile")) label->SetText(fileName);
    ui::CControlUI* edit = FindControl("scriptname");
    if (edit && edit->GetText().empty()) {
        const size_t dot = fileName.find_last_of('.');
        edit->SetText(dot == std::string::npos ? fileName : fileName.substr(0, dot));
    }
}

void CSciptUpdateDlg::OnSave() {
    ui::CControlUI* edit = FindControl("scriptname");
    const std::string name = edit ? edit->GetText() : std::string();
    // A missing file is told, and the name is still checked: a dialog saved without a file
    // closes with nothing to install (the caller looks at ChosenFile).
    if (chosenFile_.empty()) ShowMessageTip(GetHWND(), "未选择脚本文件");
    if (name.empty()) {
        ShowMessageTip(GetHWND(), "输入不能为空");
        return;
    }
    if (takenNames_.count(name) != 0) {
        ShowMessageTip(GetHWND(), "不允许同名");
        return;
    }
    enteredName_ = name;
    saved_ = true;
    Close(IDOK);
}
