// The link to the parent client as the windows of the program see it: the kinds of what they
// queue for it, the queue they hand it to (the controller's, behind IParentLink), how the parent's
// window is found and the direct error report that bypasses the queue. The message numbers are in
// interfaces/parent_messages.h.
#pragma once

#include <windows.h>

#include <string>

// Kinds of PostToParent; the queue's worker sends each as the message named beside it.
struct ParentPost {
    enum Kind : int {
        kClose = 0,            // 8328; afterwards the controller window is closed
        kInputEvent = 1,       // WM_COPYDATA 3000
        kServiceRequest = 2,   // WM_COPYDATA 4000
        kRestart = 3,          // 8334
        kRootSwitch = 4,       // 8339
        kPlanSaved = 5,        // 8341
        kNamingClosed = 6,     // 8342
        kPlaybackStopped = 7,  // 8345
    };
};

// What the windows need of the controller's outbound queue.
class IParentLink {
public:
    virtual ~IParentLink() = default;
    // Queues a copy of the text for the parent client. Any thread; never blocks on the parent.
    virtual void PostToParent(int kind, const std::string& text) = 0;
    // The controller window: the sender named in the WM_COPYDATA blocks to the parent client and
    // the console (nullptr while there is none).
    virtual HWND SenderWindow() const = 0;
};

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
