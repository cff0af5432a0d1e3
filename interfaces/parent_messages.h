// The window messages between the program and its parent client: how the parent's window is
// found, what the program sends it, and what the parent (and the program's own threads) send to
// the screen window. Shared by the program and the parent client stand-in.
#pragma once

#include <windows.h>

namespace parent_messages {

// The parent client's top window is found by both of these (ANSI, code page 936).
constexpr const char* kWindowClass = "WebViewWindowClass";
constexpr const char* kWindowTitle = "塔沃云手机";

// Messages to the parent client.
constexpr UINT kClosed = 8328;          // wParam nWinID, lParam 1 = closed on the media library's request
constexpr UINT kRestartRequest = 8334;  // wParam nWinID, lParam nOrderID; answered with a relaunch
constexpr UINT kRootSwitch = 8339;      // wParam nOrderID, lParam 1
constexpr UINT kPlanSaved = 8341;
constexpr UINT kNamingClosed = 8342;
constexpr UINT kPlaybackStopped = 8345;  // wParam nOrderID

// dwData of the WM_COPYDATA blocks to the parent client.
constexpr ULONG_PTR kDataErrorReport = 2000;  // the launch text with "inActionCode", zero byte counted
constexpr ULONG_PTR kDataInputEvent = 3000;   // wParam the controller window
constexpr ULONG_PTR kDataServiceRequest = 4000;

// dwData of the WM_COPYDATA blocks to the screen window ("any other value" is a relaunch object).
constexpr ULONG_PTR kDataShellCommand = 3000;  // from the shell console
constexpr ULONG_PTR kDataRightsUpdate = 5000;
constexpr ULONG_PTR kDataMicrophoneText = 20200401;

// Custom messages to the screen window. Texts handed over in wParam are allocated by the sender
// (a thread of the program) and freed by the window.
constexpr UINT kBringToFront = 3052;    // from the parent
constexpr UINT kErrorDisplay = 3055;    // program's threads; wParam: JSON text
constexpr UINT kShowTip = 3056;         // program's threads; wParam: tip text
constexpr UINT kStartIdleWatch = 3144;  // from the parent and the program's threads
constexpr UINT kOrientation = 3145;     // program's threads; wParam: orientation 0..3
constexpr UINT kIdleCut = 3146;         // program's threads and the idle prompt
constexpr UINT kShakeWindow = 8343;     // from the parent

// wParam of WM_CLOSE to the screen window.
constexpr WPARAM kCloseByUser = 0;
constexpr WPARAM kCloseOnLibraryRequest = 1;
constexpr WPARAM kCloseWithoutQuestion = 2;

}  // namespace parent_messages
