/*
 * Turns a QR picture into an installed script in two asynchronous steps. OnUpload decodes the
 * chosen picture, takes the id after "tid=" and asks a worker for the script's description.
 * OnScriptInfo shows that description and keeps the name, version, id and address that OnDownload
 * later hands to the import worker. Both answers come back through HandleMessage. Buttons and
 * panels are hidden while a request runs and shown again on failure, so a failed step can be tried
 * again.
 */
#include "scripts/dialogs/qr_script_dlg.h"

#include <memory>

#include "common/message_box.h"
#include "common/window_post.h"
#include "scripts/dialogs/script_mgr_dlg.h"
#include "scripts/install_threads.h"
#include "scripts/script_info_thread.h"
#include "scripts/script_messages.h"

namespace {
constexpr char kIdMark[] = "tid=";
}  // namespace

bool CQRScriptDlg::ScriptIdFromQrText(const std::string& text, std::string& id) {
    const size_t at = text.find(kIdMark);
    if (at == std::string::npos) return false;
    // sizeof counts the terminating zero, so the id starts four bytes after the mark. In
    // "a?tid=42" the mark is at 2 and the id is "42"; anything after the id, such as further
    // parameters, stays in it.
    id = text.substr(at + sizeof(kIdMark) - 1);
    return true;
}

void CQRScriptDlg::ResolutionTexts(const std::vector<std::string>& resolutions, std::string& dpi,
                                   std::string& dpi2) {
    // "dpi" ends after the third entry and "dpi2" starts again with it: with three entries
    // nothing is cut off when "dpi" is too narrow for the third.
    dpi.clear();
    dpi2.clear();
    // With five entries a to e, dpi becomes "a b c " and dpi2 "c d e "; with two entries dpi2
    // stays empty.
    for (size_t i = 0; i < resolutions.size() && i < 3; ++i) dpi += resolutions[i] + " ";
    for (size_t i = 2; i < resolutions.size() && i < 6; ++i) dpi2 += resolutions[i] + " ";
}

void CQRScriptDlg::SetVisible(const char* name, bool visible) {
    if (ui::CControlUI* control = FindControl(name)) control->SetVisible(visible);
}

void CQRScriptDlg::SetText(const char* name, const std::string& text) {
    if (ui::CControlUI* control = FindControl(name)) control->SetText(text);
}

void CQRScriptDlg::Notify(ui::TNotifyUI& msg) {
    const std::string name = msg.sender ? msg.sender->GetName() : std::string();
    if (msg.type == "click" && name == "upload") return OnUpload();
    if (msg.type == "click" && name == "download") return OnDownload();
    ui::CSkinWindow::Notify(msg);
}

void CQRScriptDlg::OnUpload() {
    const std::string file = ChooseOneFile(chooseFiles_, GetHWND(), kPictureFileFilter);
    if (file.empty()) return;
    std::string id;
    // A picture that does not decode and one whose text lacks the mark get the same tip.
    if (!ScriptIdFromQrText(DecodeQrFile(file, detect_), id)) {
        ShowMessageTip(GetHWND(), "脚本二维码扫描失败，请重新上传正确的二维码");
        return;
    }
    // Hidden until the answer arrives so the request is not sent twice; shown again when no worker
    // started, because then no answer will come.
    SetVisible("upload", false);
    if (!CGetScriptInfoThread::Start(id, GetHWND())) SetVisible("upload", true);
}

void CQRScriptDlg::OnScriptInfo(const ScriptWebInfo* info) {
    if (!info) return;  // not an answer this process posted
    // An empty id in the answer means the service no longer has the script; the upload button
    // returns so that another picture can be tried.
    if (info->ScriptId.empty()) {
        ShowMessageTip(GetHWND(), "此脚本已被作者删除，请重新上传正确的二维码");
        SetVisible("upload", true);
        return;
    }
    // Kept for OnDownload, which passes them to the import worker.
    scriptName_ = info->ScriptName;
    version_ = info->Version;
    scriptId_ = info->ScriptId;
    downloadUrl_ = info->DownloadUrl;
    SetText("name", info->ScriptName);
    SetText("size", info->ScriptSize);
    SetText("version", info->Version);
    std::string dpi, dpi2;
    ResolutionTexts(info->Resolutions, dpi, dpi2);
    SetText("dpi", dpi);
    SetText("dpi2", dpi2);
    SetVisible("dpi2", info->Resolutions.size() > 2);
    SetText("time", info->Date);
    SetText("content", "脚本内容：" + info->Introduce);
    SetVisible("scan", false);
    SetVisible("script", true);
}

void CQRScriptDlg::OnDownload() {
    SetVisible("main", false);
    SetVisible("loading", true);
    CImportQRScripThread::Request request;
    request.downloadUrl = downloadUrl_;
    request.scriptId = scriptId_;
    request.version = version_;
    request.scriptName = scriptName_;
    request.qrImport = true;
    request.force = false;
    request.tag = 0;
    // A worker that did not start is handled like a failed download, which brings back the main
    // panel.
    if (!CImportQRScripThread::Start(GetHWND(), request, store_)) OnImportDone(kQrImportDownloadFailed);
}

void CQRScriptDlg::OnImportDone(WPARAM code) {
    switch (code) {
        case kQrImportInstalled:
            ShowMessageTip(GetHWND(), "脚本导入完成");
            // SendMessage, unlike PostMessage, returns only after the list owner has handled the
            // refresh, so this happens before this dialog closes.
            if (listOwner_) SendMessage(listOwner_, kScriptListRefresh, 0, 0);
            Close(IDOK);
            break;
        case kQrImportDownloadFailed:
            ShowMessageTip(GetHWND(), "脚本下载失败，请检查网络");
            SetVisible("main", true);
            SetVisible("loading", false);
            break;
        case kQrImportNotNewer:
            ShowMessageTip(GetHWND(), "已导入该脚本");
            Close(IDOK);
            break;
        default:
            // The install failed: the user may try the download again.
            ShowMessageTip(GetHWND(), "脚本导入失败，请重试");
            SetVisible("main", true);
            SetVisible("loading", false);
            break;
    }
}

LRESULT CQRScriptDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    if (message == script_messages::kScriptWebInfo) {
        // wParam carries a handle to an object the worker posted. Taking it transfers ownership,
        // and the object is freed when info leaves scope.
        std::unique_ptr<ScriptWebInfo> info = TakePostedObject<ScriptWebInfo>(static_cast<uintptr_t>(wParam));
        OnScriptInfo(info.get());
        handled = true;
        return 0;
    }
    if (message == script_messages::kQrImportDone) {
        OnImportDone(wParam);
        handled = true;
        return 0;
    }
    return ui::CSkinWindow::HandleMessage(message, wParam, lParam, handled);
}
