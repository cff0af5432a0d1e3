/*
 * Receives the media library's callbacks, which CMediaLink::Bind registers, and turns them into
 * posted window messages, calls of CMediaEvents handlers and reports to the parent client. Most
 * callbacks first copy what they need of the window through media_port::With into a WindowView,
 * then work on the copy with the port released; a false With means no window, and they return. The
 * preview loop runs from OnConnSuccess to RequestPreviewPicture, whose thread asks for a picture,
 * and on to OnPreviewPicture, which shows the picture and makes the next request until the window
 * leaves preview mode or is gone.
 */
#include "video/media_callbacks.h"

#include <climits>
#include <cstring>
#include <memory>

#include "common/json.h"
#include "common/launch_params.h"
#include "common/main_log.h"
#include "common/parent_link.h"
#include "common/thread_start.h"
#include "common/window_post.h"
#include "interfaces/parent_messages.h"
#include "video/media_link.h"
#include "video/media_port.h"
#include "video/report_error.h"

namespace {

// The size asked for with each preview picture, and the nPngMode value under which pictures are
// requested and shown.
constexpr int kPreviewWidth = 450;
constexpr int kPreviewHeight = 800;
constexpr int kPreviewOn = 1;

// What a callback reads of the window, copied through the port.
struct WindowView {
    // These are copies, so a callback can post messages and call handlers after the port is
    // released.
    LaunchParams params;
    std::string launchText;
    HWND window = nullptr;
    HWND console = nullptr;
};

// False when no window is attached: the callbacks then do nothing.
bool ViewWindow(WindowView& view) {
    // The lambda runs only while a window is attached; With's result tells the caller whether the
    // view was filled.
    return media_port::With([&](IMediaWindow& window) {
        view.params = window.Params();
        view.launchText = window.LaunchText();
        view.window = window.Window();
        view.console = window.ConsoleWindow();
    });
}

bool WindowAttached() {
    return media_port::With([](IMediaWindow&) {});
}

}  // namespace

bool OrientationFromResolution(const char* text, int* orientation) {
    const JsonPtr json = ParseJsonStart(text);
    const cJSON* rotate = JsonMember(json.get(), "rotate");
    if (!cJSON_IsNumber(rotate)) return false;
    // With rotate -3 the result is (-3 + 2) % 4 = -1; clamping to INT_MAX - 2 keeps the added 2
    // from overflowing int.
    double value = rotate->valuedouble;
    // Truncated toward zero; far-out values are held inside the int range first.
    if (value > INT_MAX - 2) value = INT_MAX - 2;
    if (value < INT_MIN) value = INT_MIN;
    *orientation = (static_cast<int>(value) + 2) % 4;
    return true;
}

std::string MediaErrorCode(const char* text) {
    const JsonPtr json = ParseJsonStart(text);
    const cJSON* code = JsonMember(json.get(), "szErrCode");
    // Only a string member counts, so {"szErrCode": 1043} also yields "2000".
    if (cJSON_IsString(code) && code->valuestring != nullptr) return code->valuestring;
    return "2000";
}

void CMediaLink::RequestPreviewPicture() {
    // The delay is read once, before the thread starts, so a later SetPreviewDelayMs affects only
    // later requests.
    const unsigned delayMs = PreviewDelayMs();
    StartDetachedThread([this, delayMs] {
        // this stays valid on the detached thread because the instance is never deleted; the
        // window is read only after the sleep, so a window closed or taken out of preview during
        // the delay ends the loop here.
        Sleep(delayMs);
        WindowView view;
        if (!ViewWindow(view)) return;
        const LaunchParams& params = view.params;
        if (params.nPngMode != kPreviewOn) return;
        cJSON* request = cJSON_CreateObject();
        cJSON_AddNumberToObject(request, "nOrderID", OrderIdForJson(params.nOrderID));
        cJSON_AddNumberToObject(request, "nWidth", kPreviewWidth);
        cJSON_AddNumberToObject(request, "nHeight", kPreviewHeight);
        const std::string text = PrintCompactAndDelete(request);
        // The answer is dropped; in this file the next request is made only by OnPreviewPicture.
        if (!text.empty()) GetPngModeCutPng(text);
    });
}

namespace media_callbacks {

void MEDIA_CALL OnRecodeCommand(const char* text) {
    // Runs even without a window; the copied handlers are called outside eventsLock_.
    CMediaEvents events = CMediaLink::GetInstance().Events();
    if (events.recodeCommand) events.recodeCommand(text);
}

void MEDIA_CALL OnConnSuccess() {
    WindowView view;
    if (!ViewWindow(view)) return;
    CMediaLink& link = CMediaLink::GetInstance();
    // IsWindow also catches a console the user has closed, so a later connection starts a new one.
    if (view.params.nShowADB == 1 && (view.console == nullptr || !IsWindow(view.console))) {
        CMediaEvents events = link.Events();
        if (events.startConsole) {
            // Outside the port: the start waits for the console's window.
            HWND started = events.startConsole(view.window, view.params.szDevName);
            // The handle is stored only when the start found a window and the screen window still
            // exists when With runs.
            if (started != nullptr)
                media_port::With([&](IMediaWindow& window) { window.SetConsoleWindow(started); });
        }
    }
    // Any nonzero nPngMode takes this branch, but only kPreviewOn lets the request thread ask for
    // a picture.
    if (view.params.nPngMode != 0) {
        link.RequestPreviewPicture();
    } else {
        PostMessageA(view.window, parent_messages::kStartIdleWatch, 0, 0);
    }
    // Set last: calls that need the connection, GetPngModeCutPng among them, return "" until this
    // point.
    link.SetConnected(1);
}

void MEDIA_CALL OnResolution(const char* text) {
    WindowView view;
    if (!ViewWindow(view)) return;
    int orientation = 0;
    // A report without a usable "rotate" leaves the window as it is.
    if (!OrientationFromResolution(text, &orientation)) return;
    PostMessageA(view.window, parent_messages::kOrientation, static_cast<WPARAM>(orientation), 0);
}

void MEDIA_CALL OnErrLog(const char* text) {
    WindowView view;
    if (!ViewWindow(view)) return;
    const std::string copy = text != nullptr ? text : "";
    const std::string code = MediaErrorCode(text);
    // 2999 is shown to the user but is no failure the parent client acts on.
    if (code != "2999") parent_link::SendDirectReport(view.launchText, LeadingDecimalValue(code));
    PostTextMessage(view.window, parent_messages::kErrorDisplay, copy);
}

void MEDIA_CALL OnScreenshot(const char* text) {
    WindowView view;
    if (!ViewWindow(view)) return;
    const JsonPtr json = ParseJsonStart(text);
    // A text that is not JSON or lacks the path shows the failure tip.
    const bool saved = !JsonText(json.get(), "szScreenCutPngPath").empty();
    PostTextMessage(view.window, parent_messages::kShowTip,
                    saved ? "截图成功，请打开截图目录查看" : "截图失败");
}

void MEDIA_CALL OnVideoClose(const char* text) {
    WindowView view;
    if (!ViewWindow(view)) return;
    const JsonPtr json = ParseJsonStart(text);
    const cJSON* order = JsonMember(json.get(), "nOrderID");
    // A note without a numeric "nOrderID", or for another order, leaves the window open; the
    // wParam marks the close as the library's request.
    if (!cJSON_IsNumber(order)) return;
    if (JsonNumberToInt(order->valuedouble) != view.params.nOrderID) return;
    PostMessageA(view.window, WM_CLOSE, parent_messages::kCloseOnLibraryRequest, 0);
}

void MEDIA_CALL OnClipboard(const char* text) {
    if (!WindowAttached()) return;
    const JsonPtr json = ParseJsonStart(text);
    // A text that is no JSON object carries no clipboard: the user's clipboard stays as it is.
    if (!cJSON_IsObject(json.get())) return;
    CMediaEvents events = CMediaLink::GetInstance().Events();
    if (events.clipboardText) events.clipboardText(JsonText(json.get(), "szText"));
}

void MEDIA_CALL OnInputState(const char*) {
    // Accepted; nothing in the program depends on the phone's input state.
}

void MEDIA_CALL OnShellResult(const char* text) {
    if (!WindowAttached()) return;
    CMediaEvents events = CMediaLink::GetInstance().Events();
    // The handler never gets null: a null text becomes "".
    if (events.shellResult) events.shellResult(text != nullptr ? text : "");
}

void MEDIA_CALL OnTransferResult(const char* text) {
    // Also once the window is gone: the result ends the pending transfer, which the handler
    // clears without showing anything then.
    CMediaEvents events = CMediaLink::GetInstance().Events();
    if (events.transferResult) events.transferResult(text != nullptr ? text : "");
}

void MEDIA_CALL OnPreviewPicture(const char* text) {
    WindowView view;
    // Checked again for each picture, so a picture that arrives after the window left preview mode
    // is dropped and no further request is made.
    if (!ViewWindow(view) || view.params.nPngMode != kPreviewOn) return;
    const JsonPtr json = ParseJsonStart(text);
    const std::string path = JsonText(json.get(), "szScreenCutPngPath");
    if (!path.empty()) {
        // The path is copied into the task because json is freed on return; the task goes through
        // the port again, since the window may be gone by the time it runs.
        PostWindowTask(view.window, [path] {
            media_port::With([&](IMediaWindow& window) { window.ShowPreviewPicture(path); });
        });
    }
    // Requested even when no path came, so one failed picture does not end the loop.
    CMediaLink::GetInstance().RequestPreviewPicture();
}

void MEDIA_CALL OnScanLocalQr() {
    if (!WindowAttached()) return;
    CMediaEvents events = CMediaLink::GetInstance().Events();
    if (events.scanLocalQr) events.scanLocalQr();
}

}  // namespace media_callbacks
