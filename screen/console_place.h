// Where the shell console stands beside the phone window: at its right edge, top aligned, as long
// as it fits on the screen there; otherwise on the window's left side, and where neither side has
// room, overlapping the window at the screen's right edge. It never leaves the work area.
#pragma once

#include <windows.h>

// The console's top-left corner for a phone window at `window` (screen coordinates), a console of
// `console` size and the work area `work` of the window's monitor.
POINT ConsolePosition(const RECT& window, SIZE console, const RECT& work);

// Moves `console` beside `window` (no resize, no activation, no change of order).
void PlaceConsoleBeside(HWND window, HWND console);
