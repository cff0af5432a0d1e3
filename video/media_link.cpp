/*
 * Loads the media library once, in the constructor of the never-deleted singleton, registers the
 * media_callbacks functions with it and keeps a table of its exported functions. Every text method
 * goes through Call, which skips a missing function or, for most methods, a channel not yet
 * connected, converts the argument with AnsiRoundTrip and copies the answer. The connected flag is
 * shared with the callbacks: OnConnSuccess sets it and UnInitControl clears it. The event handlers
 * are kept under eventsLock_ and handed out only as copies.
 */
#include "video/media_link.h"

#include "common/main_log.h"
#include "ui/code_page.h"
#include "video/media_callbacks.h"

namespace {

template <typename Fn>
Fn Lookup(HMODULE module, const char* name) {
    // Through void*: every Windows compiler converts that to a function pointer.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

void RegisterText(HMODULE module, const char* name, media_text_callback callback) {
    // Without the registration function the callback is never registered, so its event never
    // arrives.
    if (auto reg = Lookup<media_reg_text_fn>(module, name)) reg(callback);
}

void RegisterNotify(HMODULE module, const char* name, media_notify_callback callback) {
    if (auto reg = Lookup<media_reg_notify_fn>(module, name)) reg(callback);
}

}  // namespace

std::string AnsiRoundTrip(const std::string& text) {
    // Call applies this to every argument except SetMicInput's bytes.
    return code_page::WideToAnsi(code_page::AnsiToWide(text));
}

CMediaLink& CMediaLink::GetInstance() {
    // Never deleted: the library's threads may call back while the process ends.
    static CMediaLink* instance = new CMediaLink();
    return *instance;
}

CMediaLink::CMediaLink() {
    // A failed load returns from Bind with every entry null, so each call returns "" without
    // reaching the library.
    Bind();
}

void CMediaLink::Bind() {
    module_ = LoadLibraryA(MEDIA_DLL_NAME);
    if (module_ == nullptr) {
        // The failure is logged only when a main log exists.
        if (CMainLog* log = CMainLog::Get())
            log->Write("load %s fail, error %lu", MEDIA_DLL_NAME, GetLastError());
        return;
    }
    HMODULE m = module_;
    // The order of the look-ups is the library's expectation: each callback is registered right
    // after its registration function was found.
    RegisterText(m, "RegRecodeCommandCallback", &media_callbacks::OnRecodeCommand);
    RegisterNotify(m, "RegConnSuccessCallback", &media_callbacks::OnConnSuccess);
    RegisterText(m, "RegResolutionCallback", &media_callbacks::OnResolution);
    RegisterText(m, "RegErrLogCallback", &media_callbacks::OnErrLog);
    RegisterText(m, "RegUpdateGetVideoModeCutPngCallback", &media_callbacks::OnScreenshot);
    RegisterText(m, "RegVideoCloseCallback", &media_callbacks::OnVideoClose);
    RegisterText(m, "RegCopyClipBoardCallback", &media_callbacks::OnClipboard);
    // Copy and cut both deliver "szText", so one callback serves both.
    RegisterText(m, "RegCutClipBoardCallback", &media_callbacks::OnClipboard);
    RegisterText(m, "RegInputStateCallback", &media_callbacks::OnInputState);
    // From here on, the functions the program calls are stored for Call; a missing name leaves its
    // entry null.
    initControl_ = Lookup<media_text_fn>(m, "InitControl");
    unInitControl_ = Lookup<media_text_fn>(m, "UnInitControl");
    onKeyBack_ = Lookup<media_text_fn>(m, "OnKeyBack");
    onKeyHome_ = Lookup<media_text_fn>(m, "OnKeyHome");
    onKeyHistory_ = Lookup<media_text_fn>(m, "OnKeyHistory");
    onKeyVolumeUp_ = Lookup<media_text_fn>(m, "OnKeyVolumeUp");
    onKeyVolumeDown_ = Lookup<media_text_fn>(m, "OnKeyVolumeDown");
    onTouchEvent_ = Lookup<media_text_fn>(m, "OnTouchEvent");
    getVideoModeCutPng_ = Lookup<media_text_fn>(m, "GetVideoModeCutPng");
    openVideoModeCutPngPath_ = Lookup<media_void_fn>(m, "OpenVideoModeCutPngPath");
    onSetClipBoard_ = Lookup<media_text_fn>(m, "OnSetClipBoard");
    onPasteClipBoard_ = Lookup<media_text_fn>(m, "OnPasteClipBoard");
    onInputText_ = Lookup<media_text_fn>(m, "OnInputText");
    onInputKeyEvent_ = Lookup<media_text_fn>(m, "OnInputKeyEvent");
    queryCopyClipBoard_ = Lookup<media_text_fn>(m, "QueryCopyClipBoard");
    queryCutClipBoard_ = Lookup<media_text_fn>(m, "QueryCutClipBoard");
    queryInputState_ = Lookup<media_text_fn>(m, "QueryInputState");
    RegisterText(m, "RegAdbShellCallback", &media_callbacks::OnShellResult);
    adbShell_ = Lookup<media_text_fn>(m, "AdbShell");
    RegisterText(m, "RegAdbPIPCallback", &media_callbacks::OnTransferResult);
    adbPush_ = Lookup<media_text_fn>(m, "AdbPush");
    adbInstall_ = Lookup<media_text_fn>(m, "AdbInstall");
    adbPull_ = Lookup<media_text_fn>(m, "AdbPull");
    RegisterText(m, "RegUpdateGetPngModeCutPngCallback", &media_callbacks::OnPreviewPicture);
    getPngModeCutPng_ = Lookup<media_text_fn>(m, "GetPngModeCutPng");
    setMicInput_ = Lookup<media_text_fn>(m, "SetMicInput");
    shakeDevice_ = Lookup<media_text_fn>(m, "ShakeDevice");
    openScanQRUI_ = Lookup<media_text_fn>(m, "OpenScanQRUI");
    RegisterNotify(m, "RegUpdateScanLocalQRCallback", &media_callbacks::OnScanLocalQr);
    sendScanQRCode_ = Lookup<media_text_fn>(m, "SendScanQRCode");
}

void CMediaLink::SetEvents(const CMediaEvents& events) {
    std::lock_guard<std::mutex> guard(eventsLock_);
    // The set is replaced whole under the lock, so a callback never gets part of an old set and
    // part of a new one.
    events_ = events;
}

CMediaEvents CMediaLink::Events() const {
    std::lock_guard<std::mutex> guard(eventsLock_);
    // A copy is returned, so callbacks run handlers outside the lock, and a handler may call
    // SetEvents without deadlock.
    return events_;
}

std::string CMediaLink::Call(media_text_fn fn, bool needsConnection, const std::string& text, bool convert) {
    // For example, OnKeyBack before the connection callback, or after UnInitControl, returns ""
    // without calling the library.
    if (fn == nullptr || (needsConnection && !IsConnected())) return std::string();
    const std::string argument = convert ? AnsiRoundTrip(text) : text;
    // argument lives until Call returns, so the pointer stays valid while the library reads it.
    const char* answer = fn(argument.c_str());
    // The answer is copied at once; a null answer becomes "".
    return answer != nullptr ? std::string(answer) : std::string();
}

std::string CMediaLink::InitControl(const std::string& launchText) {
    return Call(initControl_, false, launchText);
}

std::string CMediaLink::UnInitControl(const std::string& launchText) {
    // With the function missing, the connected flag stays as it is.
    if (unInitControl_ == nullptr) return std::string();
    std::string answer = Call(unInitControl_, false, launchText);
    // Cleared after the call whatever it answered, so calls that need the connection return ""
    // until OnConnSuccess sets the flag again.
    connected_ = 0;
    return answer;
}

std::string CMediaLink::OpenVideoModeCutPngPath() {
    // This call has no connection gate and no text argument, so it does not go through Call.
    if (openVideoModeCutPngPath_ == nullptr) return std::string();
    const char* answer = openVideoModeCutPngPath_();
    return answer != nullptr ? std::string(answer) : std::string();
}

// The key, touch, input, clipboard, screenshot, preview, microphone, shake, QR and adb calls from
// here on all need the connection.
std::string CMediaLink::OnKeyBack(const std::string& text) {
    return Call(onKeyBack_, true, text);
}
std::string CMediaLink::OnKeyHome(const std::string& text) {
    return Call(onKeyHome_, true, text);
}
std::string CMediaLink::OnKeyHistory(const std::string& text) {
    return Call(onKeyHistory_, true, text);
}
std::string CMediaLink::OnKeyVolumeUp(const std::string& text) {
    return Call(onKeyVolumeUp_, true, text);
}
std::string CMediaLink::OnKeyVolumeDown(const std::string& text) {
    return Call(onKeyVolumeDown_, true, text);
}
std::string CMediaLink::OnTouchEvent(const std::string& text) {
    return Call(onTouchEvent_, true, text);
}
std::string CMediaLink::OnInputText(const std::string& text) {
    return Call(onInputText_, true, text);
}
std::string CMediaLink::OnInputKeyEvent(const std::string& text) {
    return Call(onInputKeyEvent_, true, text);
}
std::string CMediaLink::OnSetClipBoard(const std::string& text) {
    return Call(onSetClipBoard_, true, text);
}
std::string CMediaLink::OnPasteClipBoard(const std::string& text) {
    return Call(onPasteClipBoard_, true, text);
}
std::string CMediaLink::QueryCopyClipBoard(const std::string& text) {
    return Call(queryCopyClipBoard_, true, text);
}
std::string CMediaLink::GetVideoModeCutPng(const std::string& text) {
    return Call(getVideoModeCutPng_, true, text);
}
std::string CMediaLink::GetPngModeCutPng(const std::string& text) {
    return Call(getPngModeCutPng_, true, text);
}
// Microphone bytes are no text: passed on unchanged.
std::string CMediaLink::SetMicInput(const std::string& bytes) {
    return Call(setMicInput_, true, bytes, false);
}
std::string CMediaLink::ShakeDevice(const std::string& text) {
    return Call(shakeDevice_, true, text);
}
std::string CMediaLink::OpenScanQRUI(const std::string& text) {
    return Call(openScanQRUI_, true, text);
}
std::string CMediaLink::SendScanQRCode(const std::string& text) {
    return Call(sendScanQRCode_, true, text);
}
std::string CMediaLink::AdbShell(const std::string& text) {
    // The callback Bind registers for shell results, OnShellResult, hands them to the shellResult
    // handler.
    return Call(adbShell_, true, text);
}
std::string CMediaLink::AdbPush(const std::string& text) {
    return Call(adbPush_, true, text);
}
std::string CMediaLink::AdbInstall(const std::string& text) {
    return Call(adbInstall_, true, text);
}
std::string CMediaLink::AdbPull(const std::string& text) {
    return Call(adbPull_, true, text);
}
