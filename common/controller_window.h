// The hidden controller window as the rest of the program reaches it. The window lives in app/,
// which the script side must not include; app/ registers the window here when it is created and
// clears it when it goes, and the script side posts its notices through this registration.
#pragma once

#include <windows.h>

// Notices of the script side to the controller window (both parameters 0 unless said).
constexpr UINT kScriptListChanged = 3070;  // a script was installed, updated or removed
constexpr UINT kServiceTimeNotice = 3128;  // wParam 1: service time available again; 0: lost

// Registers (or, with nullptr, clears) the controller window of this process.
void SetControllerWindow(HWND window);
// The registered controller window, nullptr when there is none.
HWND RegisteredControllerWindow();
// Posts `message` with the parameters to the controller window; false when none is registered or
// the post failed.
bool PostToController(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
