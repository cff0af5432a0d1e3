// The link to the parent client: how its window is found and the direct error report that
// bypasses the queue. The message numbers are in interfaces/parent_messages.h.
#pragma once

#include <windows.h>

#include <string>

namespace parent_link {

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
