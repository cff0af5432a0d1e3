/*
 * Turns control-channel calls into effects on the simulated phone. Handle dispatches on the call
 * name, changes PhoneState for keys, touches, text and clipboard, and answers queries through
 * context.reply with event lines built by MakeTextEvent and MakePictureEvent. Screenshots are
 * rendered from a state snapshot and encoded as PNG. Shell commands are answered from a small
 * fixed set and from PhoneFiles, while pull, push and install move bytes between PhoneFiles and
 * the FileServer object store over HTTP. Calls with names not listed in Handle get no answer.
 */
#include "phone_actions.h"

#include <cjson/cJSON.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "file_server.h"
#include "phone_files.h"
#include "protocol/http_client.h"
#include "image_codec.h"
#include "protocol/control_wire.h"
#include "screen_painter.h"

namespace phone {

namespace {

// Lets each cJSON tree be freed on every return path.
struct JsonDeleter {
    void operator()(cJSON* j) const { cJSON_Delete(j); }
};
using Json = std::unique_ptr<cJSON, JsonDeleter>;

// Returns an empty string when printing fails; the buffer came from cJSON, so cJSON_free releases
// it.
std::string Print(cJSON* j) {
    char* text = cJSON_PrintUnformatted(j);
    std::string out = text ? text : "";
    cJSON_free(text);
    return out;
}

std::string StringMember(cJSON* object, const char* name) {
    cJSON* item = cJSON_GetObjectItemCaseSensitive(object, name);
    // A missing member, a non-string member or a null valuestring all give the empty string.
    return cJSON_IsString(item) && item->valuestring ? item->valuestring : "";
}

int IntMember(cJSON* object, const char* name, int fallback) {
    cJSON* item = cJSON_GetObjectItemCaseSensitive(object, name);
    // The fallback applies only when the member is absent or not a number; valueint is cJSON's
    // integer form of the value.
    return cJSON_IsNumber(item) ? item->valueint : fallback;
}

}  // namespace

std::string MakeTextEvent(const std::string& ev, const std::string& text) {
    Json j(cJSON_CreateObject());
    cJSON_AddStringToObject(j.get(), "ev", ev.c_str());
    cJSON_AddStringToObject(j.get(), "text", text.c_str());
    return Print(j.get());
}

// The PNG is base64-encoded so binary bytes fit in one JSON line.
std::string MakePictureEvent(const std::string& ev, const std::string& png, long long orderId) {
    Json j(cJSON_CreateObject());
    cJSON_AddStringToObject(j.get(), "ev", ev.c_str());
    cJSON_AddStringToObject(j.get(), "png", standin::Base64Encode(png).c_str());
    cJSON_AddNumberToObject(j.get(), "nOrderID", static_cast<double>(orderId));
    return Print(j.get());
}

// Sent as the text of a "resolution" event, so this JSON ends up nested as a string inside the
// event line.
std::string MakeResolutionText(const PhoneSnapshot& s) {
    Json j(cJSON_CreateObject());
    cJSON_AddNumberToObject(j.get(), "rotate", s.rotate);
    cJSON_AddNumberToObject(j.get(), "nWidth", s.screenWidth());
    cJSON_AddNumberToObject(j.get(), "nHeight", s.screenHeight());
    return Print(j.get());
}

std::string PhoneActions::ScreenPng(int width, int height) {
    PhoneSnapshot s = state_.Snapshot();
    // Either side outside 16..4096, including the 0,0 that Transfer passes, falls back to the
    // snapshot's screen size.
    if (width < 16 || height < 16 || width > 4096 || height > 4096) {
        width = s.screenWidth();
        height = s.screenHeight();
    }
    // Orientation is made to match the screen: asking for 720x1280 while the screen is wider than
    // tall renders 1280x720.
    if ((width > height) != (s.screenWidth() > s.screenHeight())) std::swap(width, height);
    SYSTEMTIME now;
    GetLocalTime(&now);
    std::unique_ptr<Gdiplus::Bitmap> picture = RenderScreen(s, now, width, height);
    return EncodePng(*picture);
}

void PhoneActions::Touch(const std::string& text) {
    Json j(cJSON_Parse(text.c_str()));
    cJSON* data = cJSON_GetObjectItemCaseSensitive(j.get(), "jsonData");
    if (!cJSON_IsObject(data)) return;
    const int status = IntMember(data, "status", -1);
    cJSON* points = cJSON_GetObjectItemCaseSensitive(data, "points");
    // A missing "points" member counts as 0 and stops here.
    const int count = cJSON_GetArraySize(points);
    // Only statuses 0, 1 and 2 are accepted; status 2 is the move described below.
    if (count < 1 || status < 0 || status > 2) return;
    // A move carries the previous point first and the new one last.
    cJSON* point = cJSON_GetArrayItem(points, status == 2 ? count - 1 : 0);
    cJSON* x = cJSON_GetObjectItemCaseSensitive(point, "x");
    cJSON* y = cJSON_GetObjectItemCaseSensitive(point, "y");
    if (!cJSON_IsNumber(x) || !cJSON_IsNumber(y)) return;
    state_.Touch(status, static_cast<float>(x->valuedouble), static_cast<float>(y->valuedouble));
    float tapX = 0, tapY = 0;
    // After status 1, if the state reports the finished stroke as a tap, the app under the tap
    // point is opened; a negative AppAt result means no app is there.
    if (status == 1 && state_.LastStrokeWasTap(&tapX, &tapY)) {
        const int app = AppAt(state_.Snapshot(), tapX, tapY);
        if (app >= 0) state_.OpenApp(app);
    }
}

void PhoneActions::InputKey(const std::string& code) {
    // atoi turns non-numeric text into 0, which reaches the default notice.
    const int key = std::atoi(code.c_str());
    switch (key) {
        case 67:
            state_.DeleteLastCharacter();
            break;  // backspace
        case 66:
            state_.AppendText("\n");
            break;  // enter
        case 62:
            state_.AppendText(" ");
            break;  // space
        case 61:
            state_.AppendText("\t");
            break;  // tab
        default:
            state_.SetNotice(u8"按键 " + std::to_string(key));
            break;
    }
}

PhoneActions::PhoneActions(PhoneState& state, FileServer* files, PhoneFiles* disk)
    : state_(state), files_(files), disk_(disk) {
    // Without a borrowed PhoneFiles, one is created and owned; ownDisk_ stays null when borrowing,
    // so the destructor's delete does nothing then.
    if (!disk_) disk_ = ownDisk_ = new PhoneFiles();
}

PhoneActions::~PhoneActions() {
    delete ownDisk_;
}

std::string PhoneActions::Shell(const std::string& text) {
    Json j(cJSON_Parse(text.c_str()));
    std::string command;
    // The first key with a non-empty string wins, so the order of this list matters when several
    // are present.
    for (const char* name : {"szCmd", "cmd", "shellCmd", "command", "szShell", "shell"}) {
        command = StringMember(j.get(), name);
        if (!command.empty()) break;
    }
    while (!command.empty() && command.back() == ' ') command.pop_back();
    // Example: "ls /sdcard/DCIM" gives word "ls" and argument "/sdcard/DCIM"; plain "ls" gives an
    // empty argument, so /sdcard is listed.
    const std::string word = command.substr(0, command.find(' '));
    const std::string argument =
        command.size() > word.size() ? command.substr(word.size() + 1) : std::string();
    std::string output;
    if (command.empty()) {
        output = "/system/bin/sh: empty command";
    } else if (command == "pwd") {
        output = "/";
    } else if (command == "whoami") {
        output = "root";
    } else if (word == "ls") {
        const std::string path = argument.empty() ? "/sdcard" : argument;
        std::vector<std::string> names;
        // The error text is returned at once instead of going through output.
        if (!disk_->List(path, &names)) return "ls: " + path + ": No such file or directory";
        for (const std::string& name : names) output += (output.empty() ? "" : "\n") + name;
    } else if (word == "cat") {
        if (!disk_->Read(argument, &output)) output = "cat: " + argument + ": No such file or directory";
    } else if (command.compare(0, 5, "echo ") == 0) {
        output = command.substr(5);
    } else if (word == "getprop") {
        static const char* const props[][2] = {{"ro.product.model", "Simulated Phone"},
                                               {"ro.product.manufacturer", "Simulated"},
                                               {"ro.build.version.release", "10"},
                                               {"ro.build.version.sdk", "29"}};
        // With no argument every property is listed one per line; an unknown property name leaves
        // the output empty.
        for (const auto& prop : props) {
            if (argument.empty())
                output += std::string(output.empty() ? "" : "\n") + "[" + prop[0] + "]: [" + prop[1] + "]";
            else if (argument == prop[0])
                output = prop[1];
        }
    } else if (command == "pm list packages") {
        for (const std::string& package : disk_->Packages())
            output += (output.empty() ? "" : "\n") + ("package:" + package);
    } else {
        output = "/system/bin/sh: " + word + ": not found";
    }
    return output;
}

std::string PhoneActions::Transfer(const std::string& command, cJSON* request) {
    std::string obsUrl = StringMember(request, "obsUrl");
    const std::string desPath = StringMember(request, "desPath");
    std::string result;
    if (command == "pull") {
        std::string bytes;
        // When desPath has no '/', npos + 1 wraps to 0 and the whole path becomes the name.
        const std::string name = desPath.substr(desPath.find_last_of('/') + 1);
        const bool png = name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
        if (!files_) {
            result = "fail: no object store";
        } else if (disk_->Read(desPath, &bytes)) {
            obsUrl = files_->Offer(name, bytes);
        } else if (png) {
            // A picture the phone takes of its screen when asked for one it does not hold.
            obsUrl = files_->Offer(name, ScreenPng(0, 0));
        } else {
            result = "fail: remote object '" + desPath + "' does not exist";
        }
        // On any failure obsUrl is cleared, so the answer carries no address.
        if (result.empty())
            result = "ok";
        else
            obsUrl.clear();
    } else {
        // A push or install needs the file's address: the phone fetches it from the object store.
        const standin::HttpAnswer fetched =
            obsUrl.empty() ? standin::HttpAnswer() : standin::HttpRequest("GET", obsUrl, "");
        if (obsUrl.empty()) {
            result = "fail: no obsUrl";
        } else if (fetched.status != 200) {
            result = "fail: cannot fetch " + obsUrl;
        } else if (command == "install") {
            const std::string resName = StringMember(request, "resName");
            state_.SetNotice(u8"已安装 " +
                             disk_->Install(resName.empty() ? "app.apk" : resName, fetched.body));
            result = "Success";
        } else {
            std::string target = desPath;
            // A folder as destination keeps the file's own name, as adb does.
            if (!target.empty() && (target.back() == '/' || disk_->IsFolder(target)))
                target += (target.back() == '/' ? "" : "/") + StringMember(request, "resName");
            result = disk_->Write(target, fetched.body) ? "ok" : "fail: cannot write " + target;
        }
    }
    // Every answer has all four fields; desPath is echoed, and for push or install obsUrl is the
    // address that was given.
    Json answer(cJSON_CreateObject());
    cJSON_AddStringToObject(answer.get(), "adbCmd", command.c_str());
    cJSON_AddStringToObject(answer.get(), "result", result.c_str());
    cJSON_AddStringToObject(answer.get(), "desPath", desPath.c_str());
    cJSON_AddStringToObject(answer.get(), "obsUrl", obsUrl.c_str());
    return Print(answer.get());
}

void PhoneActions::Handle(const std::string& fn, const std::string& text, const std::string& bytes,
                          CallContext& context) {
    // j is null for text that is not JSON, and the member helpers then give their empty or
    // fallback values.
    Json j(cJSON_Parse(text.c_str()));
    if (fn == "OnKeyBack") {
        state_.OpenApp(-1);
        state_.SetNotice(u8"返回", 1);
    } else if (fn == "OnKeyHome") {
        state_.OpenApp(-1);
        state_.SetNotice(u8"主屏幕", 2);
    } else if (fn == "OnKeyHistory") {
        state_.SetNotice(u8"最近任务", 3);
    } else if (fn == "OnKeyVolumeUp" || fn == "OnKeyVolumeDown") {
        state_.ChangeVolume(fn == "OnKeyVolumeUp" ? 1 : -1);
        state_.SetNotice(u8"音量 " + std::to_string(state_.Snapshot().volume) + "/15");
    } else if (fn == "OnTouchEvent") {
        Touch(text);
    } else if (fn == "OnInputText") {
        state_.AppendText(StringMember(j.get(), "szText"));
    } else if (fn == "OnInputKeyEvent") {
        InputKey(StringMember(j.get(), "szText"));
    } else if (fn == "OnSetClipBoard") {
        state_.SetClipboard(StringMember(j.get(), "szText"));
    } else if (fn == "OnPasteClipBoard") {
        state_.Paste(StringMember(j.get(), "szText"));
    } else if (fn == "QueryCopyClipBoard" || fn == "QueryCutClipBoard") {
        const bool cut = fn == "QueryCutClipBoard";
        Json answer(cJSON_CreateObject());
        cJSON_AddStringToObject(answer.get(), "szText",
                                (cut ? state_.CutTypedText() : state_.Clipboard()).c_str());
        context.reply(MakeTextEvent(cut ? "cut" : "copy", Print(answer.get())));
    } else if (fn == "QueryInputState") {
        context.reply(MakeTextEvent("inputstate", "{\"nInputState\":1}"));
    } else if (fn == "GetVideoModeCutPng" || fn == "GetPngModeCutPng") {
        const bool preview = fn == "GetPngModeCutPng";
        // Without a size in the call, a preview asks for 450x800 and a screenshot for 720x1280;
        // ScreenPng then range-checks the size and matches it to the screen's orientation.
        const int w = IntMember(j.get(), "nWidth", preview ? 450 : 720);
        const int h = IntMember(j.get(), "nHeight", preview ? 800 : 1280);
        context.reply(MakePictureEvent(preview ? "preview" : "screenshot", ScreenPng(w, h), context.orderId));
        if (!preview) state_.SetNotice(u8"已截屏");
    } else if (fn == "SetMicInput") {
        // Only the size of the microphone bytes is shown; ControlServer has already decoded them
        // from hex.
        state_.SetNotice(u8"麦克风 " + std::to_string(bytes.size()) + u8" 字节");
    } else if (fn == "ShakeDevice") {
        state_.SetNotice(u8"摇一摇");
    } else if (fn == "OpenScanQRUI") {
        state_.SetNotice(u8"扫一扫");
    } else if (fn == "SendScanQRCode") {
        state_.SetNotice(u8"二维码: " + StringMember(j.get(), "szQRCode"));
    } else if (fn == "AdbShell") {
        Json answer(cJSON_CreateObject());
        cJSON_AddStringToObject(answer.get(), "msg", Shell(text).c_str());
        context.reply(MakeTextEvent("shell", Print(answer.get())));
    } else if (fn == "AdbPush" || fn == "AdbInstall" || fn == "AdbPull") {
        // The call name is mapped to the command word that Transfer and its "adbCmd" answer field
        // use.
        const std::string command = fn == "AdbPush" ? "push" : fn == "AdbInstall" ? "install" : "pull";
        context.reply(MakeTextEvent("pip", Transfer(command, j.get())));
    }
    // InitControl, UnInitControl and OpenVideoModeCutPngPath are handled by the channel itself
    // or need no answer.
}

}  // namespace phone
