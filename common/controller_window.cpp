#include "common/controller_window.h"

#include <atomic>

namespace {

// Written by the window thread, read by worker threads.
std::atomic<HWND> g_controllerWindow{nullptr};

}  // namespace

void SetControllerWindow(HWND window) {
    g_controllerWindow.store(window);
}

HWND RegisteredControllerWindow() {
    return g_controllerWindow.load();
}

bool PostToController(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND window = g_controllerWindow.load();
    return window != nullptr && PostMessageA(window, message, wParam, lParam) != FALSE;
}
