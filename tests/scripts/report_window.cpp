/*
 * Creates a message-only window on the constructing thread and records, in arrival order, each
 * script-worker message and each message in the WM_APP range that reaches it. Objects handed over
 * with web-info and share-version messages are moved into infos_ and recordLists_. The window
 * finds its ReportWindow through GWLP_USERDATA, which is set before Procedure is swapped in. Tests
 * then pump this same thread's queue with WaitForMessages, Pump or PumpUntil, since only that
 * thread delivers messages to the window.
 */
#include "report_window.h"

#include "common/controller_window.h"
#include "common/window_post.h"
#include "scripts/script_messages.h"

namespace thread_test {

namespace {

const char kClassName[] = "ScriptThreadTestWindow";

// The static flag registers the class once per process. The class starts with DefWindowProcA, so
// any message sent during CreateWindowExA takes the default path until the constructor installs
// Procedure.
void RegisterOnce() {
    static bool registered = false;
    if (registered) return;
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);
    registered = true;
}

// These worker messages are taken whatever their values. Procedure also takes the whole WM_APP
// range, so the constants need not lie inside it.
bool IsWorkerMessage(UINT message) {
    using namespace script_messages;
    return message == kScriptActionDone || message == kScriptWebInfo || message == kQrImportDone ||
           message == kWebCheckDone || message == kLocalUpdateDone || message == kShareDownloadDone ||
           message == kShareVersions || message == kServiceTimeNotice;
}

}  // namespace

ReportWindow::ReportWindow() {
    RegisterOnce();
    // With HWND_MESSAGE as parent the window is message-only: never shown, never reached by
    // broadcasts, and fed only by messages sent or posted to its handle.
    hwnd_ = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ReportWindow::Procedure));
}

ReportWindow::~ReportWindow() {
    Destroy();
}

void ReportWindow::Destroy() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
}

// A message outside the worker set and outside WM_APP..0xBFFF (the application range) goes to
// DefWindowProcA. So does any message while the user data is still zero.
LRESULT CALLBACK ReportWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ReportWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self != nullptr && (IsWorkerMessage(message) || (message >= WM_APP && message <= 0xBFFF))) {
        // The message is noted before the callback runs, so received_ already holds it. The
        // callback's result becomes the reply a waiting sender gets, or 0 when no callback is set.
        if (message == script_messages::kLocalUpdateDone) {
            self->Note(message, wParam, lParam);
            return self->onSentUpdate ? self->onSentUpdate(wParam) : 0;
        }
        self->Note(message, wParam, lParam);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Takes ownership only for web info (pointer in wParam) and for share versions whose wParam is
// kShareVersionsRecords (pointer in lParam). Every call still adds exactly one Received, with
// objectTaken false when nothing was taken.
void ReportWindow::Note(UINT message, WPARAM wParam, LPARAM lParam) {
    bool taken = false;
    if (message == script_messages::kScriptWebInfo) {
        if (auto info = TakePostedObject<ScriptWebInfo>(wParam)) {
            infos_.push_back(std::move(info));
            taken = true;
        }
    } else if (message == script_messages::kShareVersions && wParam == kShareVersionsRecords) {
        if (auto list = TakePostedObject<MarketRecordList>(static_cast<uintptr_t>(lParam))) {
            recordLists_.push_back(std::move(list));
            taken = true;
        }
    }
    received_.push_back(Received{message, wParam, lParam, taken});
}

// The count is a total that includes messages noted before this call: asking for 2 after one
// earlier message waits for one more.
bool ReportWindow::WaitForMessages(size_t count, DWORD ms) {
    return PumpUntil([&] { return received_.size() >= count; }, ms);
}

// The predicate never holds, so this always runs the full ms while queued messages are delivered
// and noted.
void ReportWindow::Pump(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

// Each pass drains the whole queue, then checks done, then the deadline, then waits at most 5 ms,
// waking early on new input. A done that is already true returns true after the first drain. With
// ms 100 the result is false on the first pass after 100 ms.
bool PumpUntil(const std::function<bool()>& done, DWORD ms) {
    const ULONGLONG deadline = GetTickCount64() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done()) return true;
        if (GetTickCount64() > deadline) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

}  // namespace thread_test
