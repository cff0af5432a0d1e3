#include "screen/idle_watch.h"

#include <ctime>

#include "common/message_box.h"
#include "common/thread_start.h"
#include "interfaces/parent_messages.h"
#include "screen/screen_dlg.h"
#include "video/surface_status.h"

namespace {

constexpr DWORD kCheckPeriodMs = 1000;
// How long the window thread waits for a watch to end before it gives up on it.
constexpr DWORD kStopWaitMs = 5000;

BOOL CALLBACK CloseThreadWindow(HWND hwnd, LPARAM) {
    PostMessageA(hwnd, WM_CLOSE, IDCANCEL, 0);
    return TRUE;
}

}  // namespace

CIdleWatch::CIdleWatch(CScreenDlg& screen) : screen_(screen), owner_(screen.GetHWND()) {
    stop_.Reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
}

CIdleWatch::~CIdleWatch() {
    stopping_ = true;
    if (stop_.IsOpen()) SetEvent(stop_.Get());
    if (thread_.IsOpen()) {
        // The thread may sit in the prompt's modal loop: close the prompt so that it returns.
        DWORD waited = 0;
        while (WaitForSingleObject(thread_.Get(), 50) == WAIT_TIMEOUT) {
            CloseOpenPrompt();
            // The prompt's owner is this thread's window; let its messages through meanwhile.
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            waited += 50;
            if (waited >= kStopWaitMs) {
                TerminateThread(thread_.Get(), 0);
                break;
            }
        }
    }
}

bool CIdleWatch::Start() {
    if (!stop_.IsOpen()) return false;
    thread_ = StartThread(
        [this]() -> unsigned {
            Run();
            return 0;
        },
        ThreadOptions(), &threadId_);
    return thread_.IsOpen();
}

bool CIdleWatch::SurfaceLive() const {
    return screen_.Surface() != nullptr && screen_.SurfaceStatusNow() == Live;
}

void CIdleWatch::CloseOpenPrompt() {
    if (threadId_ != 0) EnumThreadWindows(threadId_, &CloseThreadWindow, 0);
}

void CIdleWatch::Run() {
    while (!stopping_.load() && SurfaceLive()) {
        const int64_t now = static_cast<int64_t>(time(nullptr));
        if ((now - screen_.LastActivity()) / 60 > kIdleMinutes) {
            const bool stay =
                ShowMessageBoxOK(owner_, "您长时间未操作，将自动断开视频连接（不影响云手机内应用运行）",
                                 "您还在吗？", false, kPromptCountdownSeconds);
            if (stopping_.load()) break;  // the prompt was closed because the watch ends
            if (stay) {
                if (!SurfaceLive()) break;
                screen_.TouchActivity();
            } else {
                PostMessageA(owner_, parent_messages::kIdleCut, 0, 0);
            }
        }
        if (WaitForSingleObject(stop_.Get(), kCheckPeriodMs) == WAIT_OBJECT_0) break;
    }
}

void CScreenDlg::StartIdleWatch() {
    StopIdleWatch();
    TouchActivity();
    idleWatch_ = std::make_unique<CIdleWatch>(*this);
    if (!idleWatch_->Start()) idleWatch_.reset();
}

void CScreenDlg::StopIdleWatch() {
    idleWatch_.reset();
}
