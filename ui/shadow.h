// The soft drop shadow of a toolkit window: a layered, click-through window kept right behind
// its target, a little larger than it, with an alpha falloff drawn once per size. Without
// desktop composition there is no shadow (the window alone is drawn).
#pragma once

#include <windows.h>

namespace ui {

class CShadowWindow {
public:
    explicit CShadowWindow(HWND target, int size = 12);
    ~CShadowWindow();
    CShadowWindow(const CShadowWindow&) = delete;
    CShadowWindow& operator=(const CShadowWindow&) = delete;

    // Follows the target: position, size, visibility and z-order.
    void Update();
    HWND GetHWND() const { return hwnd_; }

private:
    void Redraw(int width, int height);

    HWND target_;          // borrowed
    HWND hwnd_ = nullptr;  // owned
    int size_;
    SIZE drawn_{0, 0};
};

}  // namespace ui
