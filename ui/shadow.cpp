/*
 * Draws a window's drop shadow in a separate layered, click-through tool window. A 32-bit bitmap
 * is filled with premultiplied black whose alpha falls off with distance from the target's
 * rectangle, then pushed with UpdateLayeredWindow. Update must be called whenever the target
 * moves, resizes or changes visibility. It hides the shadow for a hidden, minimised or maximised
 * target, redraws only when the size changed, and places the shadow right behind the target in
 * z-order. Without composition, or when the class cannot be registered, hwnd_ stays null and
 * Update does nothing.
 */
#include "ui/shadow.h"

#include <cmath>
#include <vector>

namespace ui {
namespace {

const char kShadowClass[] = "UiShadowWnd";

bool RegisterShadowClass() {
    // The class is registered only when it does not exist yet, and the window uses DefWindowProcA
    // because it handles no messages itself.
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA existing{};
    existing.cbSize = sizeof(existing);
    if (GetClassInfoExA(instance, kShadowClass, &existing)) return true;
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = kShadowClass;
    return RegisterClassExA(&wc) != 0;
}

// Per-pixel alpha of a layered window blends only with desktop composition; without it the
// shadow would be an opaque dark frame. Looked up at run time (dwmapi is optional).
bool CompositionEnabled() {
    // The library is loaded and freed again on every call.
    HMODULE dwm = LoadLibraryA("dwmapi.dll");
    if (!dwm) return false;
    using IsEnabled = HRESULT(WINAPI*)(BOOL*);
    auto isEnabled =
        reinterpret_cast<IsEnabled>(reinterpret_cast<void*>(GetProcAddress(dwm, "DwmIsCompositionEnabled")));
    BOOL enabled = FALSE;
    bool result = isEnabled && SUCCEEDED(isEnabled(&enabled)) && enabled;
    FreeLibrary(dwm);
    return result;
}

}  // namespace

CShadowWindow::CShadowWindow(HWND target, int size) : target_(target), size_(size) {
    // Returning here leaves hwnd_ null. WS_EX_TRANSPARENT lets mouse input pass through, and
    // WS_EX_NOACTIVATE keeps the shadow from taking activation. The window starts at zero size;
    // Update gives it its size and place.
    if (!CompositionEnabled() || !RegisterShadowClass()) return;
    // Not owned by the target: owned windows always lie above their owner, the shadow must lie below.
    hwnd_ = CreateWindowExA(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE,
                            kShadowClass, "", WS_POPUP, 0, 0, 0, 0, GetWindow(target, GW_OWNER), nullptr,
                            GetModuleHandleA(nullptr), nullptr);
}

CShadowWindow::~CShadowWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
}

void CShadowWindow::Redraw(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) {
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
        return;
    }
    HGDIOBJ old = SelectObject(dc, bitmap);
    auto* pixels = static_cast<DWORD*>(bits);
    // Distance to the target's rectangle (offset 2 px down) turned into a soft alpha ramp.
    const int offsetY = 2;
    // The target's rectangle inside the bitmap, shifted 2 px down so the shadow is heavier at the
    // bottom.
    RECT inner{size_, size_ + offsetY, width - size_, height - size_ + offsetY};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // dx and dy are the distances outside the inner rectangle, and pixels inside it get
            // distance 0. With size 12, distance 0 gives alpha 46, while distance 6 gives strength
            // 0.5 and alpha 46 × 0.25 = 11. From distance 12 outward, alpha is 0.
            int dx = x < inner.left ? inner.left - x : (x >= inner.right ? x - inner.right + 1 : 0);
            int dy = y < inner.top ? inner.top - y : (y >= inner.bottom ? y - inner.bottom + 1 : 0);
            double distance = std::sqrt(static_cast<double>(dx * dx + dy * dy));
            double strength = distance >= size_ ? 0.0 : 1.0 - distance / size_;
            DWORD alpha = static_cast<DWORD>(46.0 * strength * strength);
            // Only alpha is set and the colour channels stay 0, which is black in premultiplied
            // form.
            pixels[y * width + x] = alpha << 24;  // premultiplied black
        }
    }
    RECT target;
    GetWindowRect(target_, &target);
    // The bitmap is placed size_ pixels up and to the left, so it surrounds the target on every
    // side.
    POINT position{target.left - size_, target.top - size_};
    SIZE extent{width, height};
    POINT origin{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(hwnd_, screen, &position, &extent, dc, &origin, 0, &blend, ULW_ALPHA);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // Records the drawn size so Update can skip redrawing until the target's size changes.
    drawn_ = extent;
}

void CShadowWindow::Update() {
    if (!hwnd_) return;
    if (!IsWindowVisible(target_) || IsIconic(target_) || IsZoomed(target_)) {
        ShowWindow(hwnd_, SW_HIDE);
        return;
    }
    RECT rc;
    GetWindowRect(target_, &rc);
    int width = rc.right - rc.left + 2 * size_;
    int height = rc.bottom - rc.top + 2 * size_;
    if (width != drawn_.cx || height != drawn_.cy) Redraw(width, height);
    // Passing target_ as the insert-after window places the shadow directly below the target in
    // z-order.
    SetWindowPos(hwnd_, target_, rc.left - size_, rc.top - size_, width, height,
                 SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOSIZE);
}

}  // namespace ui
