/*
 * Supports in-process toolkit UI tests with several helpers. A global sink captures toolkit log
 * lines, and a window builds its control tree from layout text and records notify events. There
 * are also screen captures with pixel counters, synthetic clicks, message pumping and a
 * timer-driven step script. Script keeps a map from timer id to object because a thread timer
 * callback receives only the id: Start registers the script, while Run and the destructor remove
 * it. Screenshot copies from the screen, so the window has to be visible and uncovered for its
 * pixels to show.
 */
#include "ui_test_support.h"

#include <objidl.h>
#include <gdiplus.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "ui/label.h"
#include "ui/layout_builder.h"
#include "ui/log.h"

namespace test {
namespace {

// Guards g_logLines between the sink, Lines and the capture's constructor and destructor.
std::mutex g_logLock;
std::vector<std::string>* g_logLines = nullptr;

void CaptureSink(const char* line) {
    std::lock_guard<std::mutex> guard(g_logLock);
    // Lines that arrive while no capture is alive are dropped.
    if (g_logLines) g_logLines->push_back(line);
}

// A function-local static exists before its first use, whatever the order of static
// initialisation.
std::map<UINT_PTR, Script*>& Scripts() {
    static std::map<UINT_PTR, Script*> scripts;
    return scripts;
}

bool SavePng(const Picture& picture, const std::string& path) {
    // Wraps the pixel vector without copying; the stride is width * 4 bytes, and the const_cast is
    // there because the Bitmap constructor takes a non-const pointer.
    Gdiplus::Bitmap bitmap(picture.width, picture.height, picture.width * 4, PixelFormat32bppRGB,
                           reinterpret_cast<BYTE*>(const_cast<unsigned int*>(picture.pixels.data())));
    UINT count = 0;
    UINT size = 0;
    // Two-step query: first the count and byte size of the encoder list, then the list itself into
    // a buffer of that size.
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, encoders);
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(encoders[i].MimeType, L"image/png") == 0) {
            // Widens byte by byte, which maps ASCII paths correctly.
            std::wstring wide(path.begin(), path.end());
            return bitmap.Save(wide.c_str(), &encoders[i].Clsid, nullptr) == Gdiplus::Ok;
        }
    }
    // Without a PNG encoder nothing is saved.
    return false;
}

}  // namespace

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> guard(g_logLock);
    g_logLines = new std::vector<std::string>();
    ui::SetLogSink(&CaptureSink);
}

LogCapture::~LogCapture() {
    // The sink is detached before the vector is freed, so later log lines no longer reach it.
    ui::SetLogSink(nullptr);
    std::lock_guard<std::mutex> guard(g_logLock);
    delete g_logLines;
    g_logLines = nullptr;
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard<std::mutex> guard(g_logLock);
    // Returns a copy so callers can iterate without holding the lock.
    return g_logLines ? *g_logLines : std::vector<std::string>();
}

bool LogCapture::Contains(const std::string& part) const {
    for (const std::string& line : Lines()) {
        if (line.find(part) != std::string::npos) return true;
    }
    return false;
}

ui::CControlUI* CTextLayoutWindow::CreateControl(const std::string& type) {
    builderTypes.push_back(type);
    // Only the type "Custom" gets a control, a label tagged with user data so a test can tell it
    // came from this callback; every other type gets nullptr.
    if (type == "Custom") {
        auto* control = new ui::CLabelUI();
        control->SetUserData("made by the builder callback");
        return control;
    }
    return nullptr;
}

void CTextLayoutWindow::InitWindow() {
    ui::CControlUI* root = ui::BuildLayoutFromText(xml_, this, "test layout");
    // A layout that fails to build leaves the window without a root.
    if (root) SetRoot(root);
    // Resizes only when the layout gave a positive initial width.
    if (GetInitSize().cx > 0) ResizeClient(GetInitSize().cx, GetInitSize().cy);
}

void CTextLayoutWindow::Notify(ui::TNotifyUI& msg) {
    // Recorded before onNotify and the base handler run, so events appear in arrival order.
    events.push_back((msg.sender ? msg.sender->GetName() : std::string("?")) + ":" + msg.type);
    if (onNotify) onNotify(msg);
    ui::CSkinWindow::Notify(msg);
}

int Picture::CountDark(const RECT& rc, int threshold) const {
    int count = 0;
    // Right and bottom edges are exclusive and are clipped to the picture's size.
    for (int y = rc.top; y < rc.bottom && y < height; ++y) {
        for (int x = rc.left; x < rc.right && x < width; ++x) {
            unsigned int p = pixels[static_cast<size_t>(y) * width + x];
            int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // All three channels must be below the threshold: with 80, 0x00303030 counts but
            // 0x00303090 does not (blue is 144).
            if (r < threshold && g < threshold && b < threshold) ++count;
        }
    }
    return count;
}

int Picture::CountNear(const RECT& rc, unsigned int rgb, int tolerance) const {
    int count = 0;
    int tr = (rgb >> 16) & 0xFF, tg = (rgb >> 8) & 0xFF, tb = rgb & 0xFF;
    for (int y = rc.top; y < rc.bottom && y < height; ++y) {
        for (int x = rc.left; x < rc.right && x < width; ++x) {
            unsigned int p = pixels[static_cast<size_t>(y) * width + x];
            int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Each channel is compared separately: rgb 0x00FF0000 with tolerance 10 counts
            // 0x00F80505 (248, 5, 5).
            if (std::abs(r - tr) <= tolerance && std::abs(g - tg) <= tolerance &&
                std::abs(b - tb) <= tolerance)
                ++count;
        }
    }
    return count;
}

Picture Screenshot(HWND hwnd, const std::string& name) {
    Picture picture;
    RECT rc;
    // On failure an empty 0x0 picture comes back, for which both counters return 0.
    if (!GetWindowRect(hwnd, &rc)) return picture;
    picture.width = rc.right - rc.left;
    picture.height = rc.bottom - rc.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = picture.width;
    // A negative height gives a top-down DIB, so row 0 is the window's top row.
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // What the screen shows at the window's place: the window with its native children.
    BitBlt(dc, 0, 0, picture.width, picture.height, screen, rc.left, rc.top, SRCCOPY);
    // Makes GDI finish the blit before the bits are read directly.
    GdiFlush();
    picture.pixels.assign(
        static_cast<unsigned int*>(bits),
        static_cast<unsigned int*>(bits) + static_cast<size_t>(picture.width) * picture.height);
    // Clears the top byte, which the blit does not define, so pixels compare as 0x00RRGGBB.
    for (unsigned int& p : picture.pixels) p &= 0x00FFFFFF;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // Without TEST_OUTPUT_DIR the PNG goes to the working directory; a failed save is ignored and
    // the pixels are still returned.
    const char* dir = std::getenv("TEST_OUTPUT_DIR");
    std::string path = std::string(dir ? dir : ".") + "\\" + name + ".png";
    SavePng(picture, path);
    return picture;
}

void ClickAt(POINT screen) {
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT inputs[3] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        // Absolute coordinates span 0..65535: on a 1920-wide screen x = 960 gives 960*65535/1919 =
        // 32784; the 64-bit product keeps the multiplication from overflowing.
        input.mi.dx = static_cast<LONG>((screen.x * 65535LL) / (width - 1));
        input.mi.dy = static_cast<LONG>((screen.y * 65535LL) / (height - 1));
    }
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    inputs[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    // The move is sent alone and followed by a pause, so the button events land at the new
    // position.
    SendInput(1, &inputs[0], sizeof(INPUT));
    Sleep(30);
    SendInput(2, &inputs[1], sizeof(INPUT));
}

POINT ControlCentre(ui::CSkinWindow* window, const std::string& name) {
    POINT pt{0, 0};
    ui::CControlUI* control = window ? window->FindControl(name) : nullptr;
    // A null window or unknown control name gives (0, 0).
    if (!control) return pt;
    RECT rc = control->GetPos();
    pt = POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    // Converts the control's position from the window's client area to screen coordinates.
    ClientToScreen(window->GetHWND(), &pt);
    return pt;
}

Script& Script::Then(Step step, DWORD timeoutMs) {
    // Returning *this lets steps be chained.
    steps_.push_back(Entry{std::move(step), timeoutMs});
    return *this;
}

void Script::Start(UINT periodMs) {
    next_ = 0;
    failure_.clear();
    stepStart_ = GetTickCount();
    // A thread timer with no window: the system picks the id, and ticks arrive through whatever
    // message loop runs on this thread, modal ones included.
    timer_ = SetTimer(nullptr, 0, periodMs, &Script::Tick);
    Scripts()[timer_] = this;
}

Script::~Script() {
    if (timer_) {
        // Unregistering keeps Tick from reaching a destroyed script.
        KillTimer(nullptr, timer_);
        Scripts().erase(timer_);
    }
}

void CALLBACK Script::Tick(HWND, UINT, UINT_PTR id, DWORD) {
    auto it = Scripts().find(id);
    // Ids missing from the map, from a finished or destroyed script, are ignored.
    if (it != Scripts().end()) it->second->Run();
}

void Script::Run() {
    if (running_ || next_ >= steps_.size()) return;  // a step may pump messages itself
    running_ = true;
    // A true result moves on at once, and the next step's timeout counts from now.
    if (steps_[next_].step()) {
        ++next_;
        stepStart_ = GetTickCount();
    } else if (GetTickCount() - stepStart_ > steps_[next_].timeout) {
        failure_ = "step " + std::to_string(next_ + 1) + " timed out";
        // Jumping to the end stops further steps, while failure_ keeps Done() false.
        next_ = steps_.size();
        // Close the windows of this thread so that a waiting modal loop ends and the test goes on.
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND hwnd, LPARAM) -> BOOL {
                // Only visible windows get WM_CLOSE.
                if (IsWindowVisible(hwnd)) PostMessageA(hwnd, WM_CLOSE, 0, 0);
                return TRUE;
            },
            0);
    }
    // Stops the timer once every step succeeded; after a timeout, the guard at the top keeps later
    // ticks from doing anything.
    if (Done() && timer_) {
        KillTimer(nullptr, timer_);
        Scripts().erase(timer_);
        timer_ = 0;
    }
    running_ = false;
}

void PumpFor(DWORD milliseconds) {
    DWORD start = GetTickCount();
    MSG msg;
    // The unsigned difference stays right across the tick-count wrap.
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Sleeps up to 10 ms or until input arrives, so the loop does not spin.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

HWND FindProcessWindow(const char* className) {
    HWND hwnd = nullptr;
    // Walks top-level windows of that class across the system and returns the first one owned by
    // this process.
    while ((hwnd = FindWindowExA(nullptr, hwnd, className, nullptr)) != nullptr) {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        if (pid == GetCurrentProcessId()) return hwnd;
    }
    return nullptr;
}

}  // namespace test
