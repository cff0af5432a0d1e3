#include "screen/screen_dlg.h"

#include "common/main_log.h"
#include "common/message_box.h"
#include "common/thread_start.h"
#include "common/window_post.h"
#include "interfaces/parent_messages.h"
#include "recording/recording_bar.h"
#include "screen/console_place.h"
#include "screen/idle_watch.h"
#include "screen/inbound_commands.h"
#include "screen/library_links.h"
#include "screen/report_stat.h"
#include "screen/screen_input.h"
#include "screen/screen_recording_host.h"
#include "screen/screen_tools.h"
#include "screen/screen_video.h"
#include "video/surface_status.h"

namespace {

constexpr UINT kIconResource = 131;
constexpr int kStatSetUp = 100000;
// Action code of the close notice reported directly to the parent client.
constexpr int kCloseActionCode = 8002;
constexpr int kPreviewMode = 1;

// The close procedure runs once per process.
std::atomic<bool> g_closing{false};

}  // namespace

std::unique_ptr<IScreenWindow> CreateScreenWindow(const LaunchParams& params, const std::string& launchText,
                                                  IParentLink& parent) {
    return std::make_unique<CScreenDlg>(params, launchText, parent);
}

CScreenDlg::CScreenDlg(const LaunchParams& params, const std::string& launchText, IParentLink& parent)
    : launchText_(launchText),
      parent_(parent),
      video_(std::make_unique<CScreenVideo>(*this)),
      input_(std::make_unique<CScreenInput>(*this)),
      tools_(std::make_unique<CScreenTools>(*this)),
      recordingHost_(std::make_unique<CScreenRecordingHost>(*this)),
      recordingBar_(std::make_unique<CRecordingBar>(*recordingHost_)),
      inbound_(std::make_unique<CInboundCommands>(*this)),
      links_(std::make_unique<CLibraryLinks>(*this)) {
    SetParams(params, false);
    LoadGeometry();
}

CScreenDlg::~CScreenDlg() {
    StopIdleWatch();
    HWND hwnd = GetHWND();
    if (hwnd != nullptr && IsWindow(hwnd)) DestroyWindow(hwnd);
}

bool CScreenDlg::ClosingStarted() {
    return g_closing.load();
}

bool CScreenDlg::CreateAndShow() {
    const std::string title = Params().szDevName;
    // No standard frame bits: the toolkit draws the whole window. The saved size is given here so
    // that the layout's designed size never reaches the geometry file.
    HWND hwnd = Create(nullptr, title.c_str(), 0x100, WS_EX_WINDOWEDGE, CW_USEDEFAULT, CW_USEDEFAULT, width_,
                       height_ + BarHeight());
    if (hwnd == nullptr) return false;
    // The system gives every window without WS_POPUP a caption and border of its own; the toolkit
    // draws the whole window, so those go again before the window is shown.
    const LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
    SetWindowLongPtrA(hwnd, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CAPTION | WS_THICKFRAME));
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ShowWindow(true, true);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    return true;
}

void CScreenDlg::CurrentIds(int& nWinID, int& nOrderID) const {
    std::lock_guard<std::mutex> guard(paramsLock_);
    nWinID = params_.nWinID;
    nOrderID = params_.nOrderID;
}

LaunchParams CScreenDlg::Params() const {
    std::lock_guard<std::mutex> guard(paramsLock_);
    return params_;
}

std::string CScreenDlg::LaunchText() const {
    std::lock_guard<std::mutex> guard(paramsLock_);
    return launchText_;
}

void CScreenDlg::SetLaunchText(const std::string& text) {
    std::lock_guard<std::mutex> guard(paramsLock_);
    launchText_ = text;
}

void CScreenDlg::SetParams(const LaunchParams& params, bool keepShowMult) {
    std::lock_guard<std::mutex> guard(paramsLock_);
    LaunchParams& p = params_;
    p.nWinID = params.nWinID;
    p.nOrderID = params.nOrderID;
    p.szDeviceTcpHost = params.szDeviceTcpHost;
    p.szDeviceVideoHost = params.szDeviceVideoHost;
    p.szDevName = params.szDevName;
    p.szUCID = params.szUCID;
    p.szFirstMsg = params.szFirstMsg;
    p.nBroadHW = params.nBroadHW;
    p.szPhoneName = params.szPhoneName;
    p.szDeviceSigner = params.szDeviceSigner;
    p.nShowADB = params.nShowADB;
    p.PostFolderName = params.PostFolderName;
    p.HDIPArg = params.HDIPArg;
    p.SDIPArg = params.SDIPArg;
    p.nIsRoot = params.nIsRoot;
    p.nRootUser = params.nRootUser;
    p.nShakeUser = params.nShakeUser;
    p.nScanQRUser = params.nScanQRUser;
    p.nOcrUser = params.nOcrUser;
    if (!keepShowMult) p.nShowMult = params.nShowMult;
    // A restart the window asked for keeps the window's own mode and preview choice.
    if (!restartPending_.load()) {
        p.nVideoMode = params.nVideoMode;
        p.nPngMode = params.nPngMode;
        p.nRecodeTime = params.nRecodeTime;
    }
}

void CScreenDlg::PostToParent(int kind, const std::string& text) {
    parent_.PostToParent(kind, text);
}

void CScreenDlg::ReportStat(int code) {
    ::ReportStat(Params(), code);
}

void CScreenDlg::TouchActivity() {
    // Every touch event passes here: the system time as a file time is far cheaper to read than
    // time() (seconds since 1970 either way).
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const int64_t ticks = (static_cast<int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    constexpr int64_t kTicksFrom1601To1970 = 116444736000000000LL;
    constexpr int64_t kTicksPerSecond = 10000000;
    lastActivity_ = (ticks - kTicksFrom1601To1970) / kTicksPerSecond;
}

// ---- what the window forwards to its concerns ----

void CScreenDlg::StartVideoOrPreview() {
    video_->StartVideoOrPreview();
}

CVedioUI* CScreenDlg::Surface() const {
    return video_->Surface();
}

int CScreenDlg::SurfaceStatusNow() const {
    return video_->StatusNow();
}

void CScreenDlg::StopVideo(int status) {
    video_->StopVideo(status);
}

void CScreenDlg::RecordingStartAction() {
    recordingBar_->StartRecording();
}

void CScreenDlg::RecordingPauseAction() {
    recordingBar_->PauseRecording();
}

void CScreenDlg::RecordingStopAction() {
    recordingBar_->StopRecording();
}

void CScreenDlg::OnClipboardChanged() {
    input_->OnClipboardChanged();
}

// ---- toolkit window ----

ui::CControlUI* CScreenDlg::CreateControl(const std::string& type) {
    if (ui::NameEquals(type, "Vedio")) return video_->CreateSurface();
    return nullptr;
}

void CScreenDlg::InitWindow() {
    links_->Attach();
    SetUpWindow();
}

void CScreenDlg::SetUpWindow() {
    SetIcon(kIconResource);
    for (const char* name : {"ocrbtn", "exocrbtn"}) {
        if (ui::CControlUI* control = FindControl(name)) control->SetVisible(false);
    }
    UpdateTitle();
    ShowModeLayout(false);
    ApplySizeLimits();
    RECT rc;
    GetWindowRect(GetHWND(), &rc);
    SetWindowPos(GetHWND(), nullptr, rc.left, rc.top, width_, height_ + BarHeight(),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    CenterWindow();
    ReportStat(kStatSetUp);
}

void CScreenDlg::Notify(ui::TNotifyUI& msg) {
    if (msg.type == "click") {
        const std::string& name = msg.sender->GetName();
        if (name == "close") {
            PostMessageA(GetHWND(), WM_CLOSE, 0, 0);
            return;
        }
    }
    // The phone keys and the tool buttons keep the default handling after their own; the
    // recording bar's buttons and a refused tool click end here.
    const bool keyButton = input_->HandleKeyButtonNotify(msg);
    if (!keyButton && (recordingBar_->HandleNotify(msg) || tools_->HandleNotify(msg))) return;
    ui::CSkinWindow::Notify(msg);
}

LRESULT CScreenDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    LRESULT result = 0;
    switch (message) {
        case WM_SIZE:
            // The new size is kept and the tool column set for it; the toolkit's own handling
            // follows (not handled here), which lays the controls out anew for the new size.
            if (wParam != SIZE_MINIMIZED) OnSize();
            break;
        case WM_MOVE:
            OnMove();
            break;
        case WM_LBUTTONDOWN:
            if (Params().nPngMode == kPreviewMode) {
                POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
                ui::CControlUI* picture = FindControl("picbk");
                if (picture != nullptr) {
                    const RECT& rc = picture->GetPos();
                    if (pt.x > rc.left && pt.x < rc.right && pt.y > rc.top && pt.y < rc.bottom) {
                        ShowMessageTip(GetHWND(), "预览模式下不能进行鼠标操作");
                    }
                }
            }
            break;
        case WM_TIMER:
            if (recordingBar_->HandleTimer(wParam) || input_->HandleClipboardRetry(wParam)) {
                handled = true;
                return 0;
            }
            break;
        case WM_CLOSE:
            OnCloseRequest(wParam, handled);
            return 0;
        default:
            break;
    }
    if (HandlePostedMessage(message, wParam, lParam)) {
        handled = true;
        return 0;
    }
    if (input_->HandleMessage(message, wParam, lParam, result) ||
        inbound_->HandleMessage(message, wParam, lParam, result)) {
        handled = true;
        return result;
    }
    return 0;
}

bool CScreenDlg::HandlePostedMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case parent_messages::kBringToFront:
            BringToFront();
            return true;
        case parent_messages::kErrorDisplay:
            // Only texts this process posted; the value of a foreign message is left alone.
            if (std::unique_ptr<char[]> text = TakePostedText(wParam)) video_->ShowErrorNote(std::move(text));
            return true;
        case parent_messages::kShowTip: {
            std::unique_ptr<char[]> text = TakePostedText(wParam);
            if (text && text[0] != 0) ShowMessageTip(GetHWND(), text.get());
            return true;
        }
        case parent_messages::kStartIdleWatch:
            StartIdleWatch();
            return true;
        case parent_messages::kOrientation:
            // Only the four orientations; any other value is no notice of this program's.
            if (wParam <= 3) SetOrientation(static_cast<int>(wParam));
            return true;
        case parent_messages::kIdleCut:
            StopVideo(IdleCut);
            return true;
        case parent_messages::kShakeWindow:
            ShakeWindow();
            return true;
        case kWindowTaskMessage:
            RunPostedTask(lParam);  // only tasks this process posted
            return true;
        default:
            return false;
    }
}

// ---- close ----

void CScreenDlg::OnCloseRequest(WPARAM reason, bool& handled) {
    if (reason != parent_messages::kCloseWithoutQuestion && !recordingBar_->ConfirmCloseWhileRecording()) {
        handled = true;  // the user keeps the window
        return;
    }
    if (Params().nVideoMode == kPlaybackMode) PostToParent(ParentPost::kPlaybackStopped, std::string());
    CloseScreen(static_cast<int>(reason));
    // The toolkit's own handling destroys the window.
}

void CScreenDlg::CloseScreen(int reason) {
    if (g_closing.exchange(true)) return;
    HWND console = console_.load();
    if (console != nullptr && IsWindow(console)) PostMessageA(console, WM_CLOSE, 0, 0);
    HideMessageTip();
    // Tells the parent at once (not through the queue) that the window goes.
    parent_link::SendDirectReport(LaunchText(), kCloseActionCode);
    StopVideo(Stopped);
    PostToParent(ParentPost::kClose,
                 reason == static_cast<int>(parent_messages::kCloseOnLibraryRequest) ? "1" : "0");
}

void CScreenDlg::OnFinalMessage(HWND) {
    // From here on the libraries' threads find no window, and the control tree with the surface
    // is gone.
    links_->Detach();
    video_->ForgetSurface();
    StopIdleWatch();
    // Tasks still posted to the window are gone with it; their objects are leaked rather than
    // run against a dead window. They are few and only at the very end of the process.
}

// ---- console, front, shake ----

void CScreenDlg::SetConsoleWindow(HWND console) {
    console_ = console;
    // The window thread places it, as it does whenever the window moves.
    HWND hwnd = GetHWND();
    if (console != nullptr && hwnd != nullptr) PostMessageA(hwnd, WM_MOVE, 0, 0);
}

void CScreenDlg::OnMove() {
    HWND console = console_.load();
    if (console == nullptr || !IsWindow(console)) return;
    PlaceConsoleBeside(GetHWND(), console);
}

void CScreenDlg::BringToFront() {
    HWND hwnd = GetHWND();
    HWND foreground = GetForegroundWindow();
    const DWORD ownThread = GetCurrentThreadId();
    const DWORD foregroundThread = foreground != nullptr ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    const bool attached = foregroundThread != 0 && foregroundThread != ownThread &&
                          AttachThreadInput(ownThread, foregroundThread, TRUE);
    ::ShowWindow(hwnd, IsIconic(hwnd) ? SW_RESTORE : SW_SHOW);
    SetFocus(hwnd);
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(hwnd);
    if (attached) AttachThreadInput(ownThread, foregroundThread, FALSE);
}

namespace {

void Shake(HWND hwnd) {
    RECT rc;
    if (!GetWindowRect(hwnd, &rc)) return;
    const POINT steps[4] = {
        {rc.left + 5, rc.top}, {rc.left + 5, rc.top - 5}, {rc.left - 5, rc.top}, {rc.left, rc.top}};
    for (int round = 0; round < 3; ++round) {
        for (const POINT& step : steps) {
            if (!IsWindow(hwnd)) return;
            SetWindowPos(hwnd, nullptr, step.x, step.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
            Sleep(40);
        }
    }
}

}  // namespace

void CScreenDlg::ShakeWindow() {
    HWND hwnd = GetHWND();
    StartDetachedThread([hwnd] { Shake(hwnd); });
}
