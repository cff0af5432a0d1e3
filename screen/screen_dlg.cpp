#include "screen/screen_dlg.h"

#include <ctime>

#include "app/msg_queue.h"
#include "app/parent_link.h"
#include "common/main_log.h"
#include "common/message_box.h"
#include "common/thread_start.h"
#include "common/window_post.h"
#include "screen/idle_watch.h"
#include "screen/tool_links.h"
#include "screen/input_forwarding.h"
#include "video/screen_video.h"

namespace {

constexpr UINT kIconResource = 131;
constexpr int kStatSetUp = 100000;
// Action code of the close notice reported directly to the parent client.
constexpr int kCloseActionCode = 8002;
constexpr WPARAM kCloseOnLibraryRequest = 1;
constexpr WPARAM kCloseWithoutQuestion = 2;
constexpr int kPreviewMode = 1;

std::atomic<CScreenDlg*> g_current{nullptr};
std::atomic<HWND> g_currentHandle{nullptr};
// The close procedure runs once per process.
std::atomic<bool> g_closing{false};

}  // namespace

std::unique_ptr<IScreenWindow> CreateScreenWindow(const LaunchParams& params, const std::string& launchText,
                                                  CMsgQueue& queue) {
    return std::make_unique<CScreenDlg>(params, launchText, queue);
}

CScreenDlg::CScreenDlg(const LaunchParams& params, const std::string& launchText, CMsgQueue& queue)
    : launchText_(launchText), queue_(queue) {
    SetParams(params, false);
    LoadGeometry();
}

CScreenDlg::~CScreenDlg() {
    StopIdleWatch();
    HWND hwnd = GetHWND();
    if (hwnd != nullptr && IsWindow(hwnd)) DestroyWindow(hwnd);
}

CScreenDlg* CScreenDlg::Current() {
    return g_current.load();
}

HWND CScreenDlg::CurrentHandle() {
    return g_currentHandle.load();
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
    queue_.PostToParent(kind, text);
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

bool CScreenDlg::PostTask(std::function<void(CScreenDlg& screen)> task) {
    if (!task) return false;
    return PostWindowTask(CurrentHandle(), [task = std::move(task)] {
        if (CScreenDlg* screen = Current()) task(*screen);
    });
}

ui::CControlUI* CScreenDlg::CreateControl(const std::string& type) {
    if (ui::NameEquals(type, "Vedio")) {
        surfaceMade_ = true;
        return CreateVedioSurface(*this);
    }
    return nullptr;
}

void CScreenDlg::InitWindow() {
    g_current = this;
    g_currentHandle = GetHWND();
    InstallInputForwarding();
    InstallToolLinks();
    SetUpWindow();
}

void CScreenDlg::SetUpWindow() {
    SetIcon(kIconResource);
    for (const char* name : {"ocrbtn", "exocrbtn"}) {
        if (ui::CControlUI* control = FindControl(name)) control->SetVisible(false);
    }
    UpdateTitle();
    switch (Params().nVideoMode) {
        case kNormalMode:
            ShowNormalLayout();
            break;
        case kRecordingMode:
            ShowRecordingLayout();
            break;
        case kPlaybackMode:
            ShowPlaybackLayout();
            break;
        case kMacroMode:
            ShowMacroLayout();
            break;
        default:
            break;
    }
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
    if (HandleKeyButtonNotify(msg) || HandleRecordingNotify(msg) || HandleToolNotify(msg)) return;
    ui::CSkinWindow::Notify(msg);
}

LRESULT CScreenDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    LRESULT result = 0;
    switch (message) {
        case WM_SIZE:
            // The toolkit lays the controls out first; the sizes are read afterwards.
            DefaultHandling(message, wParam, lParam);
            handled = true;
            if (wParam != SIZE_MINIMIZED) OnSize();
            return 0;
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
            if (HandleRecordingTimer(wParam)) {
                handled = true;
                return 0;
            }
            break;
        case WM_CLOSE:
            OnCloseRequest(wParam, handled);
            return 0;
        case parent_messages::kBringToFront:
            BringToFront();
            handled = true;
            return 0;
        case parent_messages::kErrorDisplay:
            // Only texts this process posted; the value of a foreign message is left alone.
            if (std::unique_ptr<char[]> text = TakePostedText(wParam)) ShowErrorNote(text.release());
            handled = true;
            return 0;
        case parent_messages::kShowTip: {
            std::unique_ptr<char[]> text = TakePostedText(wParam);
            if (text && text[0] != 0) ShowMessageTip(GetHWND(), text.get());
            handled = true;
            return 0;
        }
        case parent_messages::kStartIdleWatch:
            StartIdleWatch();
            handled = true;
            return 0;
        case parent_messages::kOrientation:
            SetOrientation(static_cast<int>(wParam));
            handled = true;
            return 0;
        case parent_messages::kIdleCut:
            StopVideo(IdleCut);
            handled = true;
            return 0;
        case parent_messages::kShakeWindow:
            ShakeWindow();
            handled = true;
            return 0;
        case kWindowTaskMessage:
            RunPostedTask(lParam);
            handled = true;
            return 0;
        default:
            break;
    }
    if (HandleInputMessage(message, wParam, lParam, result) ||
        HandleInboundMessage(message, wParam, lParam, result)) {
        handled = true;
        return result;
    }
    return 0;
}

void CScreenDlg::OnCloseRequest(WPARAM reason, bool& handled) {
    if (reason != kCloseWithoutQuestion && !ConfirmCloseWhileRecording()) {
        handled = true;  // the user keeps the window
        return;
    }
    if (Params().nVideoMode == kPlaybackMode) PostToParent(CMsgQueue::kPlaybackStopped, std::string());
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
    PostToParent(CMsgQueue::kClose, reason == static_cast<int>(kCloseOnLibraryRequest) ? "1" : "0");
}

void CScreenDlg::OnFinalMessage(HWND) {
    g_current = nullptr;
    g_currentHandle = nullptr;
    StopIdleWatch();
    // Tasks still posted to the window are gone with it; their objects are leaked rather than
    // run against a dead window. They are few and only at the very end of the process.
}

void CScreenDlg::SetConsoleWindow(HWND console) {
    console_ = console;
    // The window thread places it, as it does whenever the window moves.
    HWND hwnd = CurrentHandle();
    if (console != nullptr && hwnd != nullptr) PostMessageA(hwnd, WM_MOVE, 0, 0);
}

void CScreenDlg::OnMove() {
    HWND console = console_.load();
    if (console == nullptr || !IsWindow(console)) return;
    RECT rc;
    GetWindowRect(GetHWND(), &rc);
    SetWindowPos(console, nullptr, rc.right, rc.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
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

void ShakeThread(HWND hwnd) {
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
    StartDetachedThread([hwnd] { ShakeThread(hwnd); });
}
