#include "video/media_callbacks.h"

#include <cjson/cJSON.h>

#include <climits>
#include <cstring>
#include <memory>
#include <thread>

#include "app/launch_params.h"
#include "app/parent_link.h"
#include "common/json_print.h"
#include "common/main_log.h"
#include "common/posted_text.h"
#include "screen/screen_dlg.h"
#include "ui/image_cache.h"
#include "video/media_link.h"
#include "video/report_error.h"

namespace {

constexpr int kPreviewWidth = 450;
constexpr int kPreviewHeight = 800;
constexpr int kPreviewOn = 1;

// Owns a parsed JSON document.
struct Json {
    explicit Json(const char* text) : root(text != nullptr ? cJSON_Parse(text) : nullptr) {}
    ~Json() { cJSON_Delete(root); }
    Json(const Json&) = delete;
    Json& operator=(const Json&) = delete;
    // A member of an object (case-insensitive), or nullptr.
    cJSON* Member(const char* name) const {
        return cJSON_IsObject(root) ? cJSON_GetObjectItem(root, name) : nullptr;
    }
    cJSON* root;
};

std::string StringMember(const Json& json, const char* name) {
    cJSON* item = json.Member(name);
    return cJSON_IsString(item) && item->valuestring != nullptr ? std::string(item->valuestring)
                                                                : std::string();
}

// Posts a text to the screen window, which takes it.
void PostText(UINT message, const std::string& text) {
    PostTextMessage(CScreenDlg::CurrentHandle(), message, text);
}

// Shows a preview picture file as the background of "picbk" (window thread).
class CPreviewPictureTask : public CScreenTask {
public:
    explicit CPreviewPictureTask(std::string path) : path_(std::move(path)) {}
    void Run(CScreenDlg& screen) override {
        ui::CControlUI* picture = screen.FindControl("picbk");
        if (picture == nullptr) return;
        picture->SetBkImage(std::string());
        // The file keeps its name from picture to picture: decode it anew.
        ui::DropImage(path_);
        picture->SetBkImage(path_);
        picture->Invalidate();
    }

private:
    std::string path_;
};

}  // namespace

bool OrientationFromResolution(const char* text, int* orientation) {
    Json json(text);
    cJSON* rotate = json.Member("rotate");
    if (!cJSON_IsNumber(rotate)) return false;
    double value = rotate->valuedouble;
    // Truncated toward zero; far-out values are held inside the int range first.
    if (value > INT_MAX - 2) value = INT_MAX - 2;
    if (value < INT_MIN) value = INT_MIN;
    *orientation = (static_cast<int>(value) + 2) % 4;
    return true;
}

std::string MediaErrorCode(const char* text) {
    Json json(text);
    cJSON* code = json.Member("szErrCode");
    if (cJSON_IsString(code) && code->valuestring != nullptr) return code->valuestring;
    return "2000";
}

void CMediaLink::RequestPreviewPicture() {
    const unsigned delayMs = PreviewDelayMs();
    std::thread([this, delayMs] {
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
    }).detach();
}

namespace media_callbacks {

void __cdecl OnRecodeCommand(const char* text) {
    CMediaEvents events = CMediaLink::GetInstance().Events();
    if (events.recodeCommand) events.recodeCommand(text);
}

void __cdecl OnConnSuccess() {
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
        PostMessageA(CScreenDlg::CurrentHandle(), screen_msg::kStartIdleWatch, 0, 0);
    }
    link.SetConnected(1);
}

void __cdecl OnResolution(const char* text) {
    if (CScreenDlg::Current() == nullptr) return;
    int orientation = 0;
    // A report without a usable "rotate" leaves the window as it is.
    if (!OrientationFromResolution(text, &orientation)) return;
    PostMessageA(CScreenDlg::CurrentHandle(), screen_msg::kOrientation, static_cast<WPARAM>(orientation), 0);
}

void __cdecl OnErrLog(const char* text) {
    CScreenDlg* screen = CScreenDlg::Current();
    if (screen == nullptr) return;
    const std::string copy = text != nullptr ? text : "";
    const std::string code = MediaErrorCode(text);
    // 2999 is shown to the user but is no failure the parent client acts on.
    if (code != "2999") parent_link::SendDirectReport(screen->LaunchText(), LeadingDecimalValue(code));
    PostText(screen_msg::kErrorDisplay, copy);
}

void __cdecl OnScreenshot(const char* text) {
    if (CScreenDlg::Current() == nullptr) return;
    Json json(text);
    const bool saved = !StringMember(json, "szScreenCutPngPath").empty();
    PostText(screen_msg::kShowTip, saved ? "截图成功，请打开截图目录查看" : "截图失败");
}

void __cdecl OnVideoClose(const char* text) {
    CScreenDlg* screen = CScreenDlg::Current();
    if (screen == nullptr) return;
    Json json(text);
    cJSON* order = json.Member("nOrderID");
    if (!cJSON_IsNumber(order)) return;
    if (JsonNumberToInt(order->valuedouble) != screen->Params().nOrderID) return;
    PostMessageA(CScreenDlg::CurrentHandle(), WM_CLOSE, 1, 0);
}

void __cdecl OnClipboard(const char* text) {
    if (CScreenDlg::Current() == nullptr) return;
    Json json(text);
    // A text that is no JSON object carries no clipboard: the user's clipboard stays as it is.
    if (!cJSON_IsObject(json.root)) return;
    CMediaEvents events = CMediaLink::GetInstance().Events();
    if (events.clipboardText) events.clipboardText(StringMember(json, "szText"));
}

void __cdecl OnInputState(const char*) {
    // Accepted; nothing in the program depends on the phone's input state.
}

void __cdecl OnShellResult(const char* text) {
    if (CScreenDlg::Current() == nullptr) return;
    CMediaEvents events = CMediaLink::GetInstance().Events();
    if (events.shellResult) events.shellResult(text != nullptr ? text : "");
}

void __cdecl OnTransferResult(const char* text) {
    if (CScreenDlg::Current() == nullptr) return;
    CMediaEvents events = CMediaLink::GetInstance().Events();
    if (events.transferResult) events.transferResult(text != nullptr ? text : "");
}

void __cdecl OnPreviewPicture(const char* text) {
    CScreenDlg* screen = CScreenDlg::Current();
    if (screen == nullptr || screen->Params().nPngMode != kPreviewOn) return;
    Json json(text);
    const std::string path = StringMember(json, "szScreenCutPngPath");
    if (!path.empty()) CScreenDlg::PostTask(std::make_unique<CPreviewPictureTask>(path));
    CMediaLink::GetInstance().RequestPreviewPicture();
}

void __cdecl OnScanLocalQr() {
    if (CScreenDlg::Current() == nullptr) return;
    CMediaEvents events = CMediaLink::GetInstance().Events();
    if (events.scanLocalQr) events.scanLocalQr();
}

}  // namespace media_callbacks
