// The link to the parent client: how its window is found, the message numbers it understands and
// the direct error report that bypasses the queue.
#pragma once

#include <windows.h>

#include <string>

namespace parent_link {

// The parent client's top window is found by both of these (ANSI, code page 936).
extern const char* const kWindowClass;  // "WebViewWindowClass"
extern const char* const kWindowTitle;  // "塔沃云手机"

// Messages to the parent client.
constexpr UINT kMsgClosed = 8328;          // wParam nWinID, lParam 1 = closed on the media library's request
constexpr UINT kMsgRestartRequest = 8334;  // wParam nWinID, lParam nOrderID
constexpr UINT kMsgRootSwitch = 8339;      // wParam nOrderID, lParam 1
constexpr UINT kMsgPlanSaved = 8341;
constexpr UINT kMsgNamingClosed = 8342;
constexpr UINT kMsgPlaybackStopped = 8345;  // wParam nOrderID

// dwData of the WM_COPYDATA blocks to the parent client.
constexpr ULONG_PTR kDataErrorReport = 2000;
constexpr ULONG_PTR kDataInputEvent = 3000;
constexpr ULONG_PTR kDataServiceRequest = 4000;

// How long a direct report waits for the parent client before giving up.
constexpr UINT kDirectReportTimeoutMs = 2000;

// Looks the parent client's window up anew; nullptr when there is none.
HWND FindParentWindow();

// The launch text with the number "inActionCode" appended as its last member, printed compactly.
// Empty when the launch text is not a JSON object.
std::string BuildDirectReportText(const std::string& launchText, int actionCode);

// Sends BuildDirectReportText(...) to the parent client as WM_COPYDATA, dwData 2000, wParam 0, the
// text with its terminating zero byte, waiting at most 2000 ms (giving up at once on a hung
// parent). Runs on the calling thread. False when there is no parent, no text or no answer.
bool SendDirectReport(const std::string& launchText, int actionCode);

}  // namespace parent_link
