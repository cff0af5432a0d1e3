/*
 * Creates a borderless popup frame holding a child surface and pumps this thread's messages until
 * a condition holds or time runs out. The child's user data points at the TestWindow, so the
 * shared window procedure records three specific message ids into messages_, where Saw searches
 * them. CaptureClient copies a window's client area into Pixels as 0x00RRGGBB with the top row
 * first, and LoadPicture produces the same layout from a file through GDI+. MeanDifference and
 * Turn180 compare and rotate such buffers, SavePng writes one as PNG, and PngSize reads a PNG
 * header without decoding the image.
 */
#include "window_pixels.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <objidl.h>
#include <gdiplus.h>

namespace {
// Both the frame and the child use this class, so both are handled by Proc.
const wchar_t kClass[] = L"StandinTestSurface";
}

TestWindow::TestWindow(int clientWidth, int clientHeight) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kClass;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    // The result is not checked; when a second TestWindow registers the same class the call fails,
    // but the existing registration for this module still serves CreateWindowExW.
    RegisterClassW(&wc);
    // The player draws into a child window, as in the program: a top-level frame holds it.
    frame_ = CreateWindowExW(0, kClass, L"surface frame", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                             clientWidth + 20, clientHeight + 40, nullptr, nullptr, wc.hInstance, nullptr);
    hwnd_ = CreateWindowExW(0, kClass, L"surface", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 10, 30,
                            clientWidth, clientHeight, frame_, nullptr, wc.hInstance, nullptr);
    // Only the child gets the pointer, so messages sent to the frame, and any the child receives
    // before this line, are never recorded.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Lets creation, show and first paint messages be handled before the caller draws or captures.
    Pump(100);
}

// Destroying the frame also destroys the child, so hwnd_ needs no call of its own.
TestWindow::~TestWindow() {
    if (frame_) DestroyWindow(frame_);
}

void TestWindow::Resize(int clientWidth, int clientHeight) {
    // Keeps the same margins and child offset as the constructor.
    SetWindowPos(frame_, nullptr, 0, 0, clientWidth + 20, clientHeight + 40, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(hwnd_, nullptr, 10, 30, clientWidth, clientHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    Pump(50);
}

// The DWORD subtraction stays correct when GetTickCount wraps; on timeout done() is checked once
// more, so a condition met during the last wait still counts.
bool TestWindow::PumpUntil(const std::function<bool()>& done, unsigned timeoutMs) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start >= timeoutMs) return done();
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // The 10 ms limit makes done() get re-checked even when no message arrives.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

bool TestWindow::Saw(UINT message) const {
    for (const PostedMessage& m : messages_)
        if (m.message == message) return true;
    return false;
}

// self is null for the frame and for messages that arrive before the constructor stores the
// pointer.
LRESULT CALLBACK TestWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Recorded messages return 0 and skip default handling.
    if (self && (message == 3068 || message == 3096 || message == 32769)) {
        self->messages_.push_back(PostedMessage{message, wParam, lParam});
        return 0;
    }
    // Reporting the background as erased stops the class's gray brush from painting over what the
    // player drew.
    if (message == WM_ERASEBKGND) return 1;  // the player paints everything
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The client rectangle starts at 0,0, so right and bottom are the width and height.
Pixels CaptureClient(HWND window) {
    Pixels p;
    RECT client;
    GetClientRect(window, &client);
    p.width = client.right;
    p.height = client.bottom;
    p.data.resize(static_cast<size_t>(p.width) * p.height);
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = p.width;
    // A negative height gives a top-down DIB, so row 0 is the top row, matching the Pixels layout;
    // at 32 bits a row has no padding, so the bits form one array of width*height values.
    info.bmiHeader.biHeight = -p.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, p.width, p.height, dc, 0, 0, SRCCOPY);
    // Makes sure the batched BitBlt has finished before the bits are read.
    GdiFlush();
    const uint32_t* src = static_cast<const uint32_t*>(bits);
    // Masking clears the unused top byte, leaving 0x00RRGGBB.
    for (size_t i = 0; i < p.data.size(); ++i) p.data[i] = src[i] & 0xFFFFFF;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    return p;
}

// out is left unchanged when the file cannot be opened or locked.
bool LoadPicture(const std::wstring& path, Pixels* out) {
    Gdiplus::Bitmap bitmap(path.c_str());
    if (bitmap.GetLastStatus() != Gdiplus::Ok) return false;
    Gdiplus::Rect all(0, 0, static_cast<INT>(bitmap.GetWidth()), static_cast<INT>(bitmap.GetHeight()));
    Gdiplus::BitmapData data;
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppRGB, &data) != Gdiplus::Ok)
        return false;
    out->width = all.Width;
    out->height = all.Height;
    out->data.resize(static_cast<size_t>(all.Width) * all.Height);
    for (int y = 0; y < all.Height; ++y) {
        const uint32_t* row =
            reinterpret_cast<const uint32_t*>(static_cast<const BYTE*>(data.Scan0) + y * data.Stride);
        for (int x = 0; x < all.Width; ++x)
            out->data[static_cast<size_t>(y) * all.Width + x] = row[x] & 0xFFFFFF;
    }
    bitmap.UnlockBits(&data);
    return true;
}

bool SavePng(const Pixels& pixels, const std::wstring& path) {
    Gdiplus::Bitmap bitmap(pixels.width, pixels.height, pixels.width * 4, PixelFormat32bppRGB,
                           reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels.data.data())));
    UINT count = 0, size = 0;
    // The size is in bytes and includes the codecs' strings, which is why the buffer is a byte
    // vector rather than count elements.
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, codecs);
    for (UINT i = 0; i < count; ++i)
        if (wcscmp(codecs[i].MimeType, L"image/png") == 0)
            return bitmap.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
    // Reached only when no installed encoder reports the PNG MIME type.
    return false;
}

double MeanDifference(const Pixels& a, const Pixels& b) {
    // Empty buffers also give 255, like different sizes.
    if (a.width != b.width || a.height != b.height || a.data.empty()) return 255;
    unsigned long long sum = 0;
    for (size_t i = 0; i < a.data.size(); ++i) {
        const uint32_t x = a.data[i], y = b.data[i];
        for (int shift = 0; shift < 24; shift += 8)
            sum += static_cast<unsigned>(
                std::abs(static_cast<int>((x >> shift) & 0xFF) - static_cast<int>((y >> shift) & 0xFF)));
    }
    // Averages over every channel of every pixel; for one pixel 0x000000 against 0x0A141E the sum
    // is 10+20+30=60, and 60/3 gives 20.
    return static_cast<double>(sum) / (a.data.size() * 3.0);
}

Pixels Turn180(const Pixels& p) {
    Pixels out = p;
    // Reversing the row-major buffer reverses both the row order and each row, which is a
    // 180-degree turn: a 2x2 grid [a b; c d] becomes [d c; b a].
    std::reverse(out.data.begin(), out.data.end());
    return out;
}

bool PngSize(const std::wstring& path, int* width, int* height) {
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return false;
    unsigned char head[24] = {};
    const size_t n = fread(head, 1, sizeof(head), f);
    fclose(f);
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // A PNG starts with an 8-byte signature and a 4-byte chunk length, with the chunk type at byte
    // 12 and the big-endian width and height at bytes 16 and 20; files shorter than 24 bytes fail,
    // leaving width and height unchanged.
    if (n < 24 || memcmp(head, signature, 8) != 0 || memcmp(head + 12, "IHDR", 4) != 0) return false;
    *width = (head[16] << 24) | (head[17] << 16) | (head[18] << 8) | head[19];
    *height = (head[20] << 24) | (head[21] << 16) | (head[22] << 8) | head[23];
    return true;
}

std::wstring OutputFolder() {
    wchar_t value[MAX_PATH] = {};
    // An unset or empty variable returns 0, which gives ".".
    std::wstring folder = GetEnvironmentVariableW(L"TEST_OUTPUT_DIR", value, MAX_PATH) ? value : L".";
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    // Failure, for example because the folder already exists, is ignored; only the last level of
    // the path is created.
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}
