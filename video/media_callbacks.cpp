#include "video/media_callbacks.h"

#include <climits>
#include <cstring>
#include <memory>

#include "app/launch_params.h"
#include "app/parent_link.h"
#include "common/json.h"
#include "common/main_log.h"
#include "common/thread_start.h"
#include "common/window_post.h"
#include "screen/screen_dlg.h"
#include "ui/image_cache.h"
#include "video/media_link.h"
#include "video/report_error.h"

namespace {

constexpr int kPreviewWidth = 450;
constexpr int kPreviewHeight = 800;
constexpr int kPreviewOn = 1;

// Posts a text to the screen window, which takes it.
void PostText(UINT message, const std::string& text) {
    PostTextMessage(CScreenDlg::CurrentHandle(), message, text);
}

// Shows a preview picture file as the background of "picbk" (window thread).
void ShowPreviewPicture(CScreenDlg& screen, const std::string& path) {
    ui::CControlUI* picture = screen.FindControl("picbk");
    if (picture == nullptr) return;
    picture->SetBkImage(std::string());
    // The file keeps its name from picture to picture: decode it anew.
    ui::DropImage(path);
    picture->SetBkImage(path);
    picture->Invalidate();
}

}  // namespace

bool OrientationFromResolution(const char* text, int* orientation) {
    const JsonPtr json = ParseJsonStart(text);
    const cJSON* rotate = JsonMember(json.get(), "rotate");
    if (!cJSON_IsNumber(rotate)) return false;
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
    if (cJSON_IsString(code) && code->valuestring != nullptr) return code->valuestring;
    return "2000";
}

void CMediaLink::RequestPreviewPicture() {
    const unsigned delayMs = PreviewDelayMs();
    StartDetachedThread([this, delayMs] {
        Sleep(delayMs);
        CScreenDlg* screen = CScreenDlg::Current();
        if (screen == nullptr) return;
        const LaunchParams params = screen->Params();
        if (params.nPngMode != kPreviewOn) return;
        cJSON* request = cJSON_CreateObject();
        cJSON_AddNumberToObject(request, "nOrderID", OrderIdForJson(params.nOrderID));
        cJSON_AddNumberToObject(request, "nWidth", kPreviewWidth);
        cJSON_AddNumberToObject(request, "nHeight", kPreviewHeight);
        const std::string text = PrintCompactAndDelete(request);
        if (!text.empty()) GetPngModeCutPng(text);
    });
}

namespace media_callbacks {

void MEDIA_CALL OnRecodeCommand(const char* text) {
    CMediaEvents events = CMediaLink::GetInstance().Events();
    if (events.recodeCommand) events.recodeCommand(text);
}

void MEDIA_CALL OnConnSuccess() {
    CScreenDlg* screen = CScreenDlg::Current();
    if (screen == nullptr) return;
    CMediaLink& link = CMediaLink::GetInstance();
    const LaunchParams params = screen->Params();
    HWND console = screen->ConsoleWindow();
    if (params.nShowADB == 1 && (console == nullptr || !IsWindow(console))) {
        CMediaEvents events = link.Events();
        if (events.startConsole) {
            HWND started = events.startConsole(*screen);
            if (started != nullptr) screen->SetConsoleWindow(started);
        }
    }
    if (params.nPngMode != 0) {
        link.RequestPreviewPicture();
    } else {
        PostMessageA(CScreenDlg::CurrentHandle(), parent_messages::kStartIdleWatch, 0, 0);
    }
    link.SetConnected(1);
}

void MEDIA_CALL OnResolution(const char* text) {
    if (CScreenDlg::Current() == nullptr) return;
    int orientation = 0;
    // A report without a usable "rotate" leaves the window as it is.
    if (!OrientationFromResolution(text, &orientation)) return;
    PostMessageA(CScreenDlg::CurrentHandle(), parent_messages::kOrientation, static_cast<WPARAM>(orientation),
                 0);
}

void MEDIA_CALL OnErrLog(const char* text) {
    CScreenDlg* screen = CScreenDlg::Current();
    if (screen == nullptr) return;
    const std::string copy = text != nullptr ? text : "";
    const std::string code = MediaErrorCode(text);
    // 2999 is shown to the user but is no failure the parent client acts on.
    if (code != "2999") parent_link::SendDirectReport(screen->LaunchText(), LeadingDecimalValue(code));
    PostText(parent_messages::kErrorDisplay, copy);
}

void MEDIA_CALL OnScreenshot(const char* text) {
    if (CScreenDlg::Current() == nullptr) return;
    const JsonPtr json = ParseJsonStart(text);
    const bool saved = !JsonText(json.get(), "szScreenCutPngPath").empty();
    PostText(parent_messages::kShowTip, saved ? "截图成功，请打开截图目录查看" : "截图失败");
}

void MEDIA_CALL OnVideoClose(const char* text) {
    CScreenDlg* screen = CScreenDlg::Current();
    if (screen == nullptr) return;
    const JsonPtr json = ParseJsonStart(text);
    const cJSON* order = JsonMember(json.get(), "nOrderID");
    if (!cJSON_IsNumber(order)) return;
    if (JsonNumberToInt(order->valuedouble) != screen->Params().nOrderID) return;
    PostMessageA(CScreenDlg::CurrentHandle(), WM_CLOSE, 1, 0);
}

void MEDIA_CALL OnClipboard(const char* text) {
    if (CScreenDlg::Current() == nullptr) return;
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
    if (CScreenDlg::Current() == nullptr) return;
    CMediaEvents events = CMediaLink::GetInstance().Events();
    if (events.shellResult) events.shellResult(text != nullptr ? text : "");
}

void MEDIA_CALL OnTransferResult(const char* text) {
    if (CScreenDlg::Current() == nullptr) return;
    CMediaEvents events = CMediaLink::GetInstance().Events();
    if (events.transferResult) events.transferResult(text != nullptr ? text : "");
}

void MEDIA_CALL OnPreviewPicture(const char* text) {
    CScreenDlg* screen = CScreenDlg::Current();
    if (screen == nullptr || screen->Params().nPngMode != kPreviewOn) return;
    const JsonPtr json = ParseJsonStart(text);
    const std::string path = JsonText(json.get(), "szScreenCutPngPath");
    if (!path.empty()) CScreenDlg::PostTask([path](CScreenDlg& screen) { ShowPreviewPicture(screen, path); });
    CMediaLink::GetInstance().RequestPreviewPicture();
}

void MEDIA_CALL OnScanLocalQr() {
    if (CScreenDlg::Current() == nullptr) return;
    CMediaEvents events = CMediaLink::GetInstance().Events();
    if (events.scanLocalQr) events.scanLocalQr();
}

}  // namespace media_callbacks
