// Start of the whole program to its first phone picture on screen, against the start of a bare
// Win32 window (a benchmark, not a test):
//   program_bench.exe launch-bare
//       starts "program_bench.exe bare-child" and waits (1 ms polls) until the screen shows that
//       process's window painted in its colour
//   program_bench.exe launch-program --video-port P --control-port Q
//       starts vidlomo.exe from this program's folder with a launch object pointing at
//       127.0.0.1:P (video) and 127.0.0.1:Q (control) and waits (1 ms polls) until the screen
//       shows phone pixels over the middle of its video child window; then closes the window as
//       the user's close button does and waits for the process to end
//   program_bench.exe bare-child
//       creates, shows and paints a plain window, then ends once asked to close (or soon after
//       it painted)
// Both launch modes measure from just before CreateProcess and print one line of JSON with "ms".
// Everything the launcher sees, it sees as the user would: visible windows and screen pixels.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_clock.h"

namespace {

const char kBareClass[] = "ProgramBenchBare";
const COLORREF kBareColour = RGB(40, 160, 90);

std::string Folder() {
    char path[MAX_PATH * 2];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string text(path, n);
    return text.substr(0, text.rfind('\\') + 1);
}

// ---- the bare child -------------------------------------------------------------------------

bool g_painted = false;

LRESULT CALLBACK BareProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(hwnd, &ps);
            HBRUSH brush = CreateSolidBrush(kBareColour);
            FillRect(ps.hdc, &ps.rcPaint, brush);
            DeleteObject(brush);
            EndPaint(hwnd, &ps);
            g_painted = true;
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

int RunBareChild() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = BareProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kBareClass;
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(WS_EX_WINDOWEDGE, kBareClass, "bare", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                                100, 360, 640, nullptr, nullptr, wc.hInstance, nullptr);
    if (hwnd == nullptr) return 1;
    UpdateWindow(hwnd);
    // The launcher closes the window once it saw it; a launcher that went away must not leave
    // the child behind, so it also ends a few seconds after its paint.
    double paintedAt = 0;
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return 0;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (g_painted && paintedAt == 0) paintedAt = bench::NowMilliseconds();
        if (paintedAt != 0 && bench::NowMilliseconds() - paintedAt > 5000) return 0;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    }
}

// ---- what the screen shows ------------------------------------------------------------------

// The screen's pixels inside `area` (clipped to the screen), as 0x00RRGGBB, row by row.
std::vector<unsigned> ScreenPixels(RECT area, int* width, int* height) {
    std::vector<unsigned> pixels;
    area.left = (std::max)(area.left, 0L);
    area.top = (std::max)(area.top, 0L);
    area.right = (std::min)(area.right, static_cast<LONG>(GetSystemMetrics(SM_CXSCREEN)));
    area.bottom = (std::min)(area.bottom, static_cast<LONG>(GetSystemMetrics(SM_CYSCREEN)));
    *width = area.right - area.left;
    *height = area.bottom - area.top;
    if (*width <= 0 || *height <= 0) return pixels;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = *width;
    info.bmiHeader.biHeight = -*height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        HGDIOBJ old = SelectObject(dc, bitmap);
        BitBlt(dc, 0, 0, *width, *height, screen, area.left, area.top, SRCCOPY);
        GdiFlush();
        const unsigned* p = static_cast<const unsigned*>(bits);
        pixels.assign(p, p + static_cast<size_t>(*width) * *height);
        for (unsigned& v : pixels) v &= 0x00FFFFFF;
        SelectObject(dc, old);
        DeleteObject(bitmap);
    }
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

RECT ClientOnScreen(HWND hwnd) {
    RECT rc = {};
    GetClientRect(hwnd, &rc);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
}

// The middle 16 x 16 pixels of the window's client area all show the bare window's colour.
bool ShowsBareColour(HWND hwnd) {
    const RECT client = ClientOnScreen(hwnd);
    const LONG cx = (client.left + client.right) / 2, cy = (client.top + client.bottom) / 2;
    int w = 0, h = 0;
    const std::vector<unsigned> pixels = ScreenPixels(RECT{cx - 8, cy - 8, cx + 8, cy + 8}, &w, &h);
    if (pixels.empty()) return false;
    const unsigned want =
        (GetRValue(kBareColour) << 16) | (GetGValue(kBareColour) << 8) | GetBValue(kBareColour);
    for (unsigned v : pixels) {
        if (v != want) return false;
    }
    return true;
}

// The middle half (each way) of the video child shows the phone: at least half of its pixels are
// clearly not black. Before the first picture the child is black with one line of white status
// text across its middle, which stays far below that share.
bool ShowsPhone(HWND child) {
    const RECT client = ClientOnScreen(child);
    const LONG w4 = (client.right - client.left) / 4, h4 = (client.bottom - client.top) / 4;
    if (w4 <= 0 || h4 <= 0) return false;
    int w = 0, h = 0;
    const std::vector<unsigned> pixels =
        ScreenPixels(RECT{client.left + w4, client.top + h4, client.right - w4, client.bottom - h4}, &w, &h);
    if (pixels.empty()) return false;
    size_t lit = 0;
    for (unsigned v : pixels) {
        if (((v >> 16) & 0xFF) + ((v >> 8) & 0xFF) + (v & 0xFF) > 60) ++lit;
    }
    return lit * 2 >= pixels.size();
}

// ---- finding the started process's windows --------------------------------------------------

struct WindowQuery {
    DWORD pid;
    const char* className;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM param) {
    WindowQuery* query = reinterpret_cast<WindowQuery*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != query->pid || !IsWindowVisible(hwnd)) return TRUE;
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof(name));
    if (strcmp(name, query->className) != 0) return TRUE;
    query->found = hwnd;
    return FALSE;
}

HWND VisibleWindowOf(DWORD pid, const char* className) {
    WindowQuery query = {pid, className, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

bool Start(const std::string& exe, const std::string& arguments, PROCESS_INFORMATION* process) {
    std::string commandLine = "\"" + exe + "\" " + arguments;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    return CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, process) != FALSE;
}

void EndProcess(PROCESS_INFORMATION* process, DWORD waitMs) {
    if (WaitForSingleObject(process->hProcess, waitMs) != WAIT_OBJECT_0) {
        fprintf(stderr, "the started process did not end within %lu ms; terminated\n", waitMs);
        TerminateProcess(process->hProcess, 1);
        WaitForSingleObject(process->hProcess, 5000);
    }
    CloseHandle(process->hThread);
    CloseHandle(process->hProcess);
}

const double kGiveUpMs = 30000;

int LaunchBare() {
    PROCESS_INFORMATION process = {};
    const double t0 = bench::NowMilliseconds();
    if (!Start(Folder() + "program_bench.exe", "bare-child", &process)) {
        fprintf(stderr, "cannot start the bare child\n");
        return 1;
    }
    double windowMs = 0, shownMs = 0;
    HWND hwnd = nullptr;
    while (bench::NowMilliseconds() - t0 < kGiveUpMs) {
        if (hwnd == nullptr && (hwnd = VisibleWindowOf(process.dwProcessId, kBareClass)) != nullptr) {
            windowMs = bench::NowMilliseconds() - t0;
        }
        if (hwnd != nullptr && ShowsBareColour(hwnd)) {
            shownMs = bench::NowMilliseconds() - t0;
            break;
        }
        Sleep(1);
    }
    if (hwnd != nullptr) PostMessageA(hwnd, WM_CLOSE, 0, 0);
    EndProcess(&process, 10000);
    if (shownMs == 0) {
        fprintf(stderr, "the bare window was not seen painted\n");
        return 1;
    }
    printf("{\"mode\":\"launch-bare\",\"ms\":%.1f,\"windowMs\":%.1f}\n", shownMs, windowMs);
    return 0;
}

// The launch object of the parent client for a window on the phone at the given ports; every
// key the program reads, with the values of an ordinary phone window.
std::string LaunchObject(int videoPort, int controlPort) {
    char text[1024];
    snprintf(
        text, sizeof(text),
        "{\"nWinID\":%d,\"nOrderID\":123456,\"szDeviceTcpHost\":\"127.0.0.1:%d\","
        "\"szDeviceVideoHost\":\"127.0.0.1:%d\",\"szDevName\":\"bench\",\"szUCID\":\"u-bench\","
        "\"nShowMult\":0,\"nBroadHW\":0,\"szPhoneName\":\"bench\",\"szDeviceSigner\":\"\",\"nShowADB\":0,"
        "\"PostFolderName\":\"up\",\"HDIPArg\":\"hd\",\"SDIPArg\":\"sd\",\"nPngMode\":0,\"nIsRoot\":0,"
        "\"nRootUser\":1,\"nShakeUser\":1,\"nScanQRUser\":1,\"nOcrUser\":0,\"nVideoMode\":0,"
        "\"nRecodeTime\":0}",
        static_cast<int>(9000 + GetCurrentProcessId() % 1000), controlPort, videoPort);
    return text;
}

int LaunchProgram(int videoPort, int controlPort) {
    const std::string exe = Folder() + "vidlomo.exe";
    if (GetFileAttributesA(exe.c_str()) == INVALID_FILE_ATTRIBUTES) {
        fprintf(stderr, "vidlomo.exe is not beside program_bench.exe\n");
        return 1;
    }
    PROCESS_INFORMATION process = {};
    const double t0 = bench::NowMilliseconds();
    if (!Start(exe, LaunchObject(videoPort, controlPort), &process)) {
        fprintf(stderr, "cannot start vidlomo.exe\n");
        return 1;
    }
    double screenMs = 0, childMs = 0, shownMs = 0;
    HWND screen = nullptr, child = nullptr;
    while (bench::NowMilliseconds() - t0 < kGiveUpMs) {
        if (screen == nullptr && (screen = VisibleWindowOf(process.dwProcessId, "ScreenWnd")) != nullptr) {
            screenMs = bench::NowMilliseconds() - t0;
        }
        if (screen != nullptr && child == nullptr) {
            child = FindWindowExA(screen, nullptr, "BUTTON", "vedio");
            if (child != nullptr) childMs = bench::NowMilliseconds() - t0;
        }
        if (child != nullptr && IsWindowVisible(child) && ShowsPhone(child)) {
            shownMs = bench::NowMilliseconds() - t0;
            break;
        }
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) break;
        Sleep(1);
    }
    // wParam 2: the close of the window's own close button.
    if (screen != nullptr) PostMessageA(screen, WM_CLOSE, 2, 0);
    EndProcess(&process, 15000);
    if (shownMs == 0) {
        fprintf(stderr, "no phone picture seen (window %s, video child %s)\n", screen ? "yes" : "no",
                child ? "yes" : "no");
        return 1;
    }
    printf("{\"mode\":\"launch-program\",\"ms\":%.1f,\"screenWindowMs\":%.1f,\"videoChildMs\":%.1f}\n",
           shownMs, screenMs, childMs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    int videoPort = 0, controlPort = 0;
    for (int i = 2; i + 1 < argc; ++i) {
        if (!strcmp(argv[i], "--video-port"))
            videoPort = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--control-port"))
            controlPort = atoi(argv[++i]);
    }
    if (mode == "bare-child") return RunBareChild();
    if (mode == "launch-bare") return LaunchBare();
    if (mode == "launch-program") {
        if (videoPort <= 0 || videoPort > 65535 || controlPort <= 0 || controlPort > 65535) {
            fprintf(stderr, "launch-program needs --video-port P --control-port Q (1..65535)\n");
            return 2;
        }
        return LaunchProgram(videoPort, controlPort);
    }
    fprintf(stderr,
            "usage: program_bench.exe launch-bare | launch-program --video-port P --control-port Q | "
            "bare-child\n");
    return 2;
}
