// Members of CScreenDlg that belong to the video: the surface, its start and stop, and the
// error display.
#include "video/screen_video.h"

#include <cstdlib>
#include <memory>

#include "app/msg_queue.h"
#include "common/json.h"
#include "common/main_log.h"
#include "common/message_box.h"
#include "screen/screen_dlg.h"
#include "video/media_link.h"
#include "video/vedio_ui.h"

namespace {

constexpr int kStatRetry = 100025;

// The screen window as the surface's host.
class CScreenVedioHost : public IVedioHost {
public:
    explicit CScreenVedioHost(CScreenDlg& screen) : screen_(screen) {}

    // Start thread: the stream plays, so the phone's input may go through the control channel.
    void OnVideoOpened() override { CMediaLink::GetInstance().InitControl(screen_.LaunchText()); }

    void OnRetryPressed() override {
        screen_.StopVideo(Stopped);
        screen_.SetRestartPending(true);
        // The parent client answers with a relaunch, which starts the video anew.
        screen_.PostToParent(CMsgQueue::kRestart, std::string());
        screen_.ReportStat(kStatRetry);
    }

private:
    CScreenDlg& screen_;  // borrowed: the window outlives its use by the surface
};

bool StopsVideo(const std::string& code) {
    const int value = std::atoi(code.c_str());
    return value != 1045 && !(value >= 2000 && value <= 2999);
}

}  // namespace

ui::CControlUI* CreateVedioSurface(CScreenDlg& screen) {
    CVedioUI* surface = new CVedioUI(std::make_unique<CScreenVedioHost>(screen));
    screen.SetSurface(surface);
    return surface;
}

ErrorNoteAction ReadErrorNote(const char* text) {
    ErrorNoteAction action;
    const std::string code = JsonText(ParseJsonStart(text).get(), "szErrCode");
    if (code.empty()) return action;
    action.show = true;
    if (code == "1043" || code == "1046" || code == "1047") {
        action.message = "设备连接异常，请关闭窗口后重新打开！\r\n";
    } else {
        action.message = "设备操作异常，请关闭窗口后重新打开！\r\n";
    }
    action.message += "【err:" + code + "】";
    action.stopVideo = StopsVideo(code);
    return action;
}

void CScreenDlg::StartVideoOrPreview() {
    const LaunchParams params = Params();
    if (params.nPngMode != 0) {
        CMediaLink::GetInstance().InitControl(LaunchText());
        return;
    }
    if (surface_ != nullptr) surface_->StartVideo(params.szDeviceVideoHost, params.szFirstMsg);
}

void CScreenDlg::StopVideo(int status) {
    CMediaLink& link = CMediaLink::GetInstance();
    link.SetConnected(0);
    link.UnInitControl(LaunchText());
    if (surface_ == nullptr) return;
    surface_->ClosePlayer();
    surface_->SetStatus(status, false);
}

void CScreenDlg::ShowErrorNote(char* text) {
    std::unique_ptr<char[]> owned(text);
    if (!owned) return;
    if (CMainLog* log = CMainLog::Get()) log->WriteText(owned.get());
    const ErrorNoteAction action = ReadErrorNote(owned.get());
    owned.reset();
    if (!action.show) return;
    ShowMessageTip(GetHWND(), action.message);
    CMediaLink::GetInstance().UnInitControl(LaunchText());
    if (action.stopVideo && surface_ != nullptr) {
        surface_->ClosePlayer();
        surface_->SetStatus(ConnectFailed, false);
    }
}

int CScreenDlg::SurfaceStatusNow() const {
    return surface_ != nullptr ? surface_->GetStatus() : Stopped;
}

void CScreenDlg::SetSurfaceRotation(int value) {
    if (surface_ != nullptr) surface_->SetRotation(value);
}
