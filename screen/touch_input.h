// The mouse on the video surface's child window becomes touches on the phone: the hook that the
// surface calls for each message of its child window, the drag filter, leave tracking, and the
// sending of press, move and release.
#pragma once

#include <windows.h>

#include <cstdint>

class CVedioUI;

// The surface's input hook (installed by InstallInputForwarding). Window thread.
bool SurfaceTouchHook(CVedioUI& surface, HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                      LRESULT* result);

// For tests: the millisecond clock of the drag filter (default GetTickCount).
using TickSource = uint32_t (*)();
void SetTouchTickSource(TickSource source);

// Maps one mouse step of the surface's child window (client pixels; kind 1 press, 2 move,
// 0 release) and sends the touch that results. Window thread.
void MapSurfaceTouch(CVedioUI& surface, int x, int y, int kind);
