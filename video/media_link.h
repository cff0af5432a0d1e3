// CMediaLink: the binding of the cloud-phone media library "KVMediaView.dll", which serves the
// phone's control channel (touches, keys, text, clipboard, screenshots, preview pictures, shake,
// QR, shell and file transfer). The library is loaded by name on first use and bound function by
// function; a build without it runs, every call then does nothing.
//
// Texts: the program's texts are ANSI (GBK); each is converted to UTF-16 and back to the ANSI
// code page before it is handed over, so that bytes that are no valid text in the code page never
// reach the library (SetMicInput excepted: its bytes are passed on as they are).
//
// Threads: the methods may be called from any thread. The library calls back on threads of its
// own; the callbacks reach the phone window only through the media port (video/media_port.h).
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "interfaces/media_api.h"

// What the library's callbacks hand on to other parts of the program. Set them before the
// control channel is opened; each may be left empty (the event is then dropped).
struct CMediaEvents {
    // A recorded operation (text as the library sent it).
    std::function<void(const char* text)> recodeCommand;
    // The phone's clipboard text ("szText", or "" when absent).
    std::function<void(const std::string& text)> clipboardText;
    // Result of a shell command / of a file transfer (the library's text).
    std::function<void(const std::string& text)> shellResult;
    std::function<void(const std::string& text)> transferResult;
    // The phone's scan screen asks for a QR picture from the computer.
    std::function<void()> scanLocalQr;
    // Starts the shell console program beside the phone window (its handle and the device name);
    // returns the console's window or nullptr. Called on the library's thread; may block while
    // it looks for the console's window.
    std::function<HWND(HWND window, const std::string& deviceName)> startConsole;
};

class CMediaLink {
public:
    // Delay before each preview picture is asked for.
    static constexpr unsigned kPreviewDelayMs = 1000;

    // The one binding, loaded and bound on the first call.
    static CMediaLink& GetInstance();

    CMediaLink(const CMediaLink&) = delete;
    CMediaLink& operator=(const CMediaLink&) = delete;

    // True when the library was loaded.
    bool IsLoaded() const { return module_ != nullptr; }
    // Set by the connection callback; 0 again when the channel is closed.
    bool IsConnected() const { return connected_.load() != 0; }
    void SetConnected(int connected) { connected_ = connected; }

    // Replaces all handlers at once: to change one, take Events(), change it, set it back (the
    // default recording handler is kept that way).
    void SetEvents(const CMediaEvents& events);
    CMediaEvents Events() const;
    // For tests: the delay before each preview request (default kPreviewDelayMs).
    void SetPreviewDelayMs(unsigned ms) { previewDelayMs_ = ms; }
    unsigned PreviewDelayMs() const { return previewDelayMs_.load(); }

    // Each call returns a copy of the library's answer, or "" when the call was not made (library
    // or function missing, or the channel not connected where the call needs it).
    // Gate: the function exists.
    std::string InitControl(const std::string& launchText);
    // Gate: the function exists; afterwards connected <- 0.
    std::string UnInitControl(const std::string& launchText);
    std::string OpenVideoModeCutPngPath();
    // Gate: the function exists and the channel is connected.
    std::string OnKeyBack(const std::string& text);
    std::string OnKeyHome(const std::string& text);
    std::string OnKeyHistory(const std::string& text);
    std::string OnKeyVolumeUp(const std::string& text);
    std::string OnKeyVolumeDown(const std::string& text);
    std::string OnTouchEvent(const std::string& text);
    std::string OnInputText(const std::string& text);
    std::string OnInputKeyEvent(const std::string& text);
    std::string OnSetClipBoard(const std::string& text);
    std::string OnPasteClipBoard(const std::string& text);
    std::string QueryCopyClipBoard(const std::string& text);
    std::string GetVideoModeCutPng(const std::string& text);
    std::string GetPngModeCutPng(const std::string& text);
    std::string SetMicInput(const std::string& bytes);
    std::string ShakeDevice(const std::string& text);
    std::string OpenScanQRUI(const std::string& text);
    std::string SendScanQRCode(const std::string& text);
    std::string AdbShell(const std::string& text);
    std::string AdbPush(const std::string& text);
    std::string AdbInstall(const std::string& text);
    std::string AdbPull(const std::string& text);

    // Starts the next preview request: after the delay, on a thread of its own, asks for a
    // picture while the screen window is in preview mode.
    void RequestPreviewPicture();

private:
    CMediaLink();
    void Bind();
    // Calls fn with the text converted; "" when fn is missing or the gate is closed.
    std::string Call(media_text_fn fn, bool needsConnection, const std::string& text, bool convert = true);

    HMODULE module_ = nullptr;  // loaded once, never freed: library threads may still call back
    std::atomic<int> connected_{0};
    std::atomic<unsigned> previewDelayMs_{kPreviewDelayMs};
    mutable std::mutex eventsLock_;
    CMediaEvents events_;  // guarded by eventsLock_

    // The function table, empty entries where the library lacks a name.
    media_text_fn initControl_ = nullptr;
    media_text_fn unInitControl_ = nullptr;
    media_text_fn onKeyBack_ = nullptr;
    media_text_fn onKeyHome_ = nullptr;
    media_text_fn onKeyHistory_ = nullptr;
    media_text_fn onKeyVolumeUp_ = nullptr;
    media_text_fn onKeyVolumeDown_ = nullptr;
    media_text_fn onTouchEvent_ = nullptr;
    media_text_fn getVideoModeCutPng_ = nullptr;
    media_void_fn openVideoModeCutPngPath_ = nullptr;
    media_text_fn onSetClipBoard_ = nullptr;
    media_text_fn onPasteClipBoard_ = nullptr;
    media_text_fn onInputText_ = nullptr;
    media_text_fn onInputKeyEvent_ = nullptr;
    media_text_fn queryCopyClipBoard_ = nullptr;
    media_text_fn queryCutClipBoard_ = nullptr;  // looked up, never called
    media_text_fn queryInputState_ = nullptr;    // looked up, never called
    media_text_fn adbShell_ = nullptr;
    media_text_fn adbPush_ = nullptr;
    media_text_fn adbInstall_ = nullptr;
    media_text_fn adbPull_ = nullptr;
    media_text_fn getPngModeCutPng_ = nullptr;
    media_text_fn setMicInput_ = nullptr;
    media_text_fn shakeDevice_ = nullptr;
    media_text_fn openScanQRUI_ = nullptr;
    media_text_fn sendScanQRCode_ = nullptr;
};

// The ANSI text after a round trip through UTF-16 (what the library receives).
std::string AnsiRoundTrip(const std::string& text);

// Orientation of the screen window for the library's resolution report: ("rotate" + 2) remainder
// 4 with the sign of the dividend ("rotate" 0..3 -> 2, 3, 0, 1). False (nothing to apply) when
// the text is not JSON or "rotate" is missing or not a number.
bool OrientationFromResolution(const char* text, int* orientation);

// The code of a library error text: "szErrCode" when the text is JSON with that string member,
// else "2000".
std::string MediaErrorCode(const char* text);
