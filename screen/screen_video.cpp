/*
 * Makes the phone window's video surface and starts, stops and reports on its stream.
 * CreateSurface gives the surface a host that ties it to the window. The host opens the control
 * channel once the stream plays, posts a restart to the parent client on retry, and hands the
 * child window's messages to the window's input. The other methods act through the media library's
 * control channel and the surface, and skip the surface's part when Surface() gives none.
 */
#include "screen/screen_video.h"

#include "common/main_log.h"
#include "common/message_box.h"
#include "common/parent_link.h"
#include "screen/screen_dlg.h"
#include "screen/screen_input.h"
#include "video/error_note.h"
#include "video/media_link.h"
#include "video/surface_status.h"
#include "video/video_surface.h"

namespace {

// Usage event of the surface's retry button.
constexpr int kStatRetry = 100025;

// The screen window as the surface's host.
class CSurfaceHost : public IVideoHost {
public:
    explicit CSurfaceHost(CScreenDlg& screen) : screen_(screen) {}

    // Start thread: the stream plays, so the phone's input may go through the control channel.
    void OnVideoOpened() override { CMediaLink::GetInstance().InitControl(screen_.LaunchText()); }

    void OnRetryPressed() override {
        screen_.StopVideo(Stopped);
        screen_.SetRestartPending(true);
        // The parent client answers with a relaunch, which starts the video anew.
        screen_.PostToParent(ParentPost::kRestart, std::string());
        screen_.ReportStat(kStatRetry);
    }

    bool OnChildMessage(CVedioUI& surface, HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT* result) override {
        return screen_.Input().OnSurfaceMessage(surface, child, message, wParam, lParam, result);
    }

private:
    CScreenDlg& screen_;  // borrowed: the window outlives its use by the surface
};

}  // namespace

ui::CControlUI* CScreenVideo::CreateSurface() {
    // Set before the surface exists, so OnSize knows from then on that a surface was made.
    surfaceMade_ = true;
    CVedioUI* surface = new CVedioUI(std::make_unique<CSurfaceHost>(screen_));
    surface_ = surface;
    return surface;
}

void CScreenVideo::StartVideoOrPreview() {
    const LaunchParams params = screen_.Params();
    // Preview mode plays no stream and only opens the control channel. In video mode the host
    // opens it once the stream has opened.
    if (params.nPngMode != 0) {
        CMediaLink::GetInstance().InitControl(screen_.LaunchText());
        return;
    }
    if (CVedioUI* surface = Surface()) surface->StartVideo(params.szDeviceVideoHost, params.szFirstMsg);
}

void CScreenVideo::StopVideo(int status) {
    // The connection flag and the control channel are closed even when there is no surface. The
    // status passed, such as Stopped, is what the surface then shows.
    CMediaLink& link = CMediaLink::GetInstance();
    link.SetConnected(0);
    link.UnInitControl(screen_.LaunchText());
    CVedioUI* surface = Surface();
    if (surface == nullptr) return;
    surface->ClosePlayer();
    surface->SetStatus(status, false);
}

// Takes the note's text, logs it and frees it once read. Only a note that asks to be shown closes
// the control channel. Only one that also asks to stop the video closes the player and marks the
// connection failed.
void CScreenVideo::ShowErrorNote(std::unique_ptr<char[]> text) {
    if (!text) return;
    if (CMainLog* log = CMainLog::Get()) log->WriteText(text.get());
    const ErrorNoteAction action = ReadErrorNote(text.get());
    text.reset();
    if (!action.show) return;
    ShowMessageTip(screen_.GetHWND(), action.message);
    CMediaLink::GetInstance().UnInitControl(screen_.LaunchText());
    CVedioUI* surface = Surface();
    if (action.stopVideo && surface != nullptr) {
        surface->ClosePlayer();
        surface->SetStatus(ConnectFailed, false);
    }
}

// Without a surface the video counts as Stopped.
int CScreenVideo::StatusNow() const {
    CVedioUI* surface = Surface();
    return surface != nullptr ? surface->GetStatus() : Stopped;
}

void CScreenVideo::SetRotation(int value) {
    if (CVedioUI* surface = Surface()) surface->SetRotation(value);
}
