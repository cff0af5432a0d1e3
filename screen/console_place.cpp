/*
 * Works out where the shell console goes beside the phone window and moves it there.
 * ConsolePosition is pure geometry over the three rectangles. PlaceConsoleBeside reads both window
 * rectangles and the monitor's work area, then feeds them in.
 */
#include "screen/console_place.h"

#include <algorithm>

POINT ConsolePosition(const RECT& window, SIZE console, const RECT& work) {
    LONG x = window.right;
    // Example: window spanning 600 to 1800, console 400 wide, work area 0 to 1920. 2200 overflows,
    // so x becomes 600 - 400 = 200.
    if (x + console.cx > work.right) {
        // The right side has no room: the other side, or else flush with the screen's right edge.
        x = window.left - console.cx >= work.left ? window.left - console.cx : work.right - console.cx;
    }
    // A console wider than the work area would otherwise start left of it.
    x = std::max(x, work.left);
    // The console is top aligned but lifted so its bottom stays in the work area. The max below
    // wins when the console is taller than the work area.
    LONG y = std::min(window.top, work.bottom - console.cy);
    y = std::max(y, work.top);
    return POINT{x, y};
}

void PlaceConsoleBeside(HWND window, HWND console) {
    RECT rc, box;
    if (!GetWindowRect(window, &rc) || !GetWindowRect(console, &box)) return;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &monitor.rcWork, 0);
    }
    const POINT at = ConsolePosition(rc, SIZE{box.right - box.left, box.bottom - box.top}, monitor.rcWork);
    // Already in place: no move.
    if (at.x == box.left && at.y == box.top) return;
    SetWindowPos(console, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
}
