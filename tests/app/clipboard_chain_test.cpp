// The controller joins the clipboard viewer chain without breaking it for the windows after it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "process_support.h"

using namespace spine_test;

namespace {

// A clipboard viewer registered before the program, so that it sits after the program's
// controller in the chain.
class EarlierViewer {
public:
    // Spins until the thread has joined the chain, because hwnd_ is set only after
    // SetClipboardViewer returns.
    EarlierViewer() {
        thread_ = std::thread([this] { Run(); });
        while (hwnd_.load() == nullptr) Sleep(1);
    }
    ~EarlierViewer() {
        // The private message makes the window's own thread leave the chain and end its loop; join
        // waits for both.
        PostMessageA(hwnd_, WM_APP + 9, 0, 0);
        thread_.join();
    }
    int draws() const { return draws_; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        // Messages sent before Run stores `this`, such as those during CreateWindowA, find no
        // pointer and go to DefWindowProcA.
        EarlierViewer* self = reinterpret_cast<EarlierViewer*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (self != nullptr) {
            switch (message) {
                case WM_DRAWCLIPBOARD:
                    ++self->draws_;
                    // Forwarding the notice keeps the chain whole for viewers registered before
                    // this one.
                    if (self->next_) SendMessageA(self->next_, message, wParam, lParam);
                    return 0;
                case WM_CHANGECBCHAIN:
                    // When our successor leaves, its own successor (lParam) takes its place; any
                    // other removal is passed down the chain.
                    if (reinterpret_cast<HWND>(wParam) == self->next_) {
                        self->next_ = reinterpret_cast<HWND>(lParam);
                    } else if (self->next_) {
                        SendMessageA(self->next_, message, wParam, lParam);
                    }
                    return 0;
                case WM_APP + 9:
                    ChangeClipboardChain(hwnd, self->next_);
                    DestroyWindow(hwnd);
                    PostQuitMessage(0);
                    return 0;
                default:
                    break;
            }
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    void Run() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = Proc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "TestEarlierViewer";
        RegisterClassA(&windowClass);
        HWND hwnd =
            CreateWindowA("TestEarlierViewer", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // The viewer becomes the chain's head and keeps the former head as its successor; the
        // program, registering later, ends up ahead of it.
        next_ = SetClipboardViewer(hwnd);
        hwnd_ = hwnd;
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    }
    std::thread thread_;
    std::atomic<HWND> hwnd_{nullptr};
    HWND next_ = nullptr;
    std::atomic<int> draws_{0};
};

// Retries 50 times at 20 ms, about one second, while another process holds the clipboard; after
// SetClipboardData the system owns the memory.
bool PutTextOnClipboard(const char* text) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            const size_t size = strlen(text) + 1;
            HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
            memcpy(GlobalLock(memory), text, size);
            GlobalUnlock(memory);
            SetClipboardData(CF_TEXT, memory);
            CloseClipboard();
            return true;
        }
        Sleep(20);
    }
    return false;
}

bool WaitForDraws(const EarlierViewer& viewer, int atLeast) {
    // Polls 300 times at 10 ms, about three seconds.
    for (int i = 0; i < 300; ++i) {
        if (viewer.draws() >= atLeast) return true;
        Sleep(10);
    }
    return false;
}

}  // namespace

TEST(ClipboardChain, ChangesReachTheViewersAfterTheProgramWhileItRunsAndAfterItEnded) {
    EarlierViewer viewer;
    // Registering sends one WM_DRAWCLIPBOARD to the viewer itself; waiting lets it arrive before
    // counts are taken.
    Sleep(200);  // the notice of its own registration
    const std::string folder = FreshFolder("clipboard");
    const std::string exe = InstallProgram(folder);
    Process program;
    ASSERT_TRUE(program.Start(exe, LaunchJson()));
    ASSERT_NE(WaitForWindow(program.Pid(), "MainWnd", 15000), nullptr);
    Sleep(200);

    // Counting from the current value keeps earlier notices from satisfying the check.
    int before = viewer.draws();
    ASSERT_TRUE(PutTextOnClipboard("while running"));
    EXPECT_TRUE(WaitForDraws(viewer, before + 1)) << "the controller did not pass the notice on";

    HWND screen = WaitForWindow(program.Pid(), "ScreenWnd", 2000);
    ASSERT_NE(screen, nullptr);
    // Closing the screen window ends the program, which must exit with code 0.
    PostMessageA(screen, WM_CLOSE, 0, 0);
    ASSERT_EQ(program.WaitExit(10000), 0u);

    before = viewer.draws();
    ASSERT_TRUE(PutTextOnClipboard("after the end"));
    // A notice arriving now shows the program relinked its successor when it left the chain.
    EXPECT_TRUE(WaitForDraws(viewer, before + 1)) << "the controller left the chain broken";
}
