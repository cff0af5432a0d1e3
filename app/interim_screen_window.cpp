// Interim screen window, in use until the skinned screen window of the toolkit takes its place:
// a hidden window of the screen window's class that keeps the live launch parameters and runs
// the close procedure, so that the whole process frame (parent link, close notice, shutdown)
// works and can be driven from outside. The recording and clipboard actions do nothing yet.
#include <mutex>

#include "app/msg_queue.h"
#include "app/parent_link.h"
#include "app/screen_window.h"

namespace {

constexpr const char* kScreenWindowClass = "ScreenWnd";
// Action code of the close notice reported directly to the parent client.
constexpr int kCloseActionCode = 8002;
constexpr WPARAM kCloseWithoutQuestion = 2;
constexpr WPARAM kCloseOnLibraryRequest = 1;
constexpr int kPlaybackMode = 2;

// The close procedure runs once per process.
volatile LONG g_closing = 0;

class CInterimScreenWindow : public IScreenWindow {
public:
    CInterimScreenWindow(const LaunchParams& params, const std::string& launchText, CMsgQueue& queue)
        : params_(params), launchText_(launchText), queue_(queue) {}

    ~CInterimScreenWindow() override {
        if (hwnd_ != nullptr && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    }

    bool CreateAndShow() override {
        HINSTANCE instance = GetModuleHandleA(nullptr);
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &CInterimScreenWindow::WindowProc;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kScreenWindowClass;
        if (!RegisterClassExA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
        // Not shown: the visible window comes with the toolkit.
        HWND hwnd = CreateWindowExA(WS_EX_WINDOWEDGE, kScreenWindowClass, params_.szDevName.c_str(), 0x100,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                    instance, this);
        return hwnd != nullptr;
    }

    void StartVideoOrPreview() override {}

    HWND Handle() const override { return hwnd_; }

    void CurrentIds(int& nWinID, int& nOrderID) const override {
        std::lock_guard<std::mutex> guard(paramsLock_);
        nWinID = params_.nWinID;
        nOrderID = params_.nOrderID;
    }

    void RecordingStartAction() override {}
    void RecordingPauseAction() override {}
    void RecordingStopAction() override {}
    void OnClipboardChanged() override {}

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        CInterimScreenWindow* self =
            reinterpret_cast<CInterimScreenWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (message == WM_NCCREATE) {
            self = static_cast<CInterimScreenWindow*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            self->hwnd_ = hwnd;
        }
        if (self == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
        switch (message) {
            case WM_CLOSE:
                self->OnCloseRequest(wParam);
                return 0;
            case WM_NCDESTROY:
                SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
                self->hwnd_ = nullptr;
                break;
            default:
                break;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }

    // wParam 0 ordinary close, 1 on the media library's request, 2 without the recording question.
    void OnCloseRequest(WPARAM reason) {
        (void)kCloseWithoutQuestion;  // no recording store yet, so there is nothing to ask
        int mode = 0;
        {
            std::lock_guard<std::mutex> guard(paramsLock_);
            mode = params_.nVideoMode;
        }
        if (mode == kPlaybackMode) queue_.PostToParent(CMsgQueue::kPlaybackStopped, std::string());
        CloseScreen(reason);
        DestroyWindow(hwnd_);
    }

    void CloseScreen(WPARAM reason) {
        if (InterlockedCompareExchange(&g_closing, 0, 0) != 0) return;
        parent_link::SendDirectReport(launchText_, kCloseActionCode);
        queue_.PostToParent(CMsgQueue::kClose, reason == kCloseOnLibraryRequest ? "1" : "0");
        InterlockedExchange(&g_closing, 1);
    }

    mutable std::mutex paramsLock_;  // the queue's worker reads the ids
    LaunchParams params_;
    std::string launchText_;
    CMsgQueue& queue_;      // borrowed from the controller
    HWND hwnd_ = nullptr;   // owned window
};

}  // namespace

std::unique_ptr<IScreenWindow> CreateScreenWindow(const LaunchParams& params, const std::string& launchText,
                                                  CMsgQueue& queue) {
    return std::make_unique<CInterimScreenWindow>(params, launchText, queue);
}
