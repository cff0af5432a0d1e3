// The shell console program "Kestrix.exe" and the screen window: how the console is started and
// found, and the WM_COPYDATA blocks between the two. Shared by the program and the console
// stand-in.
#pragma once

#include <windows.h>

namespace console_messages {

// Started as "Kestrix.exe <screen window handle in decimal>|<device name>", beside the program.
constexpr const char* kProgramFile = "Kestrix.exe";
// Its window: a dialog (this class) titled with the device name (ANSI).
constexpr const char* kWindowClass = "#32770";

// Console → screen window: a JSON command (the bytes, no terminating zero).
constexpr ULONG_PTR kDataCommand = 3000;
// Screen window → console: one plain text (the bytes, no terminating zero), wParam the controller
// window.
constexpr ULONG_PTR kDataText = 0;

}  // namespace console_messages
