// The system-wide low-level keyboard hook: F4, F5 and F6 drive the screen window's recording.
#pragma once

#include <windows.h>

enum class HookAction { kNone, kRecordingStart, kRecordingPause, kRecordingStop };

// The action of a key-down of `virtualKey`; none while Ctrl, Shift or Alt is held.
HookAction HookActionFor(DWORD virtualKey, bool ctrlHeld, bool shiftHeld, bool altHeld);

// Installs the hook for all threads of the desktop, on the calling (window) thread, whose message
// loop then runs the hook procedure. The hook is never removed; it ends with the process.
bool InstallKeyboardHook();
