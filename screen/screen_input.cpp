// The screen window's keyboard, text, phone-key buttons and clipboard.
#include "screen/screen_input.h"

#include <imm.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "common/main_log.h"
#include "screen/clipboard_sync.h"
#include "screen/input_events.h"
#include "screen/input_routing.h"
#include "screen/key_table.h"
#include "screen/screen_dlg.h"
#include "video/media_link.h"

namespace {

struct KeyButton {
    const char* name;
    const char* fun;
    bool recodeWhileRecording;
    MediaEventFn mediaFunction;
    int statCode;
};

const KeyButton kKeyButtons[] = {
    {"returnbtn", "FunOnKeyBack", true, &CMediaLink::OnKeyBack, 100022},
    {"homebtn", "FunOnKeyHome", true, &CMediaLink::OnKeyHome, 100023},
    {"progressbtn", "FunOnKeyHistory", true, &CMediaLink::OnKeyHistory, 100024},
    {"volumeupbtn", "FunOnKeyVolumeUp", false, &CMediaLink::OnKeyVolumeUp, 100006},
    {"volumedownbtn", "FunOnKeyVolumeDown", false, &CMediaLink::OnKeyVolumeDown, 100007},
};

bool ReadImeResultFromContext(HWND window, std::string* result) {
    HIMC context = ImmGetContext(window);
    if (context == nullptr) return false;
    bool read = false;
    const LONG length = ImmGetCompositionStringA(context, GCS_RESULTSTR, nullptr, 0);
    if (length > 0) {
        // Sized to the result (with room for its zero bytes): long results are read whole.
        std::vector<char> buffer(static_cast<size_t>(length) + 2, 0);
        const LONG got = ImmGetCompositionStringA(context, GCS_RESULTSTR, buffer.data(), length);
        if (got > 0) {
            result->assign(buffer.data(), strnlen(buffer.data(), static_cast<size_t>(got)));
            read = true;
        }
    }
    ImmReleaseContext(window, context);
    return read;
}

std::atomic<ImeResultReader> g_imeReader{&ReadImeResultFromContext};

bool CtrlHeld() {
    return (GetKeyState(VK_CONTROL) & 0x8000) != 0;
}

}  // namespace

void SetImeResultReader(ImeResultReader reader) {
    g_imeReader = reader != nullptr ? reader : &ReadImeResultFromContext;
}

bool CScreenInput::HandleKeyButtonNotify(ui::TNotifyUI& msg) {
    if (msg.type != "click" || msg.sender == nullptr) return false;
    const std::string& name = msg.sender->GetName();
    for (const KeyButton& button : kKeyButtons) {
        if (name != button.name) continue;
        // A phone key is input like any other: it keeps the idle prompt away.
        screen_.TouchActivity();
        const bool recode = button.recodeWhileRecording && RecordingActive();
        RouteInputEvent(screen_, BuildKeyButtonJson(button.fun, screen_.Params().nOrderID, recode),
                        button.mediaFunction);
        screen_.ReportStat(button.statCode);
        return true;
    }
    return false;
}

bool CScreenInput::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    if (screen_.Surface() == nullptr) return false;
    const HWND window = screen_.GetHWND();
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            screen_.TouchActivity();
            if (CtrlHeld()) {
                // Compared as the message's value, small letters included.
                if (wParam == 'C' || wParam == 'c') {
                    if (screen_.Params().nShowMult != kSyncRunning) {
                        CMediaLink::GetInstance().QueryCopyClipBoard(
                            BuildOrderIdJson(screen_.Params().nOrderID));
                    }
                    return false;
                }
                if (wParam == 'V' || wParam == 'v') {
                    std::string text;
                    ReadClipboardText(window, 0, &text);
                    if (!text.empty()) {
                        RouteInputEvent(
                            screen_,
                            BuildTextEventJson("FunOnPasteClipBoard", screen_.Params().nOrderID, text),
                            &CMediaLink::OnPasteClipBoard);
                    }
                    return false;
                }
            }
            if (const char* code = AndroidKeyCode(static_cast<unsigned>(wParam))) {
                RouteInputEvent(screen_,
                                BuildTextEventJson("FunOnInputKeyEvent", screen_.Params().nOrderID, code),
                                &CMediaLink::OnInputKeyEvent);
            }
            // The toolkit and the system keep their own handling (Alt+F4 among it).
            return false;
        }
        case WM_CHAR: {
            screen_.TouchActivity();
            if (IsSentCharacter(static_cast<unsigned>(wParam))) {
                const std::string text(1, static_cast<char>(wParam));
                RouteInputEvent(screen_,
                                BuildTextEventJson("FunOnInputText", screen_.Params().nOrderID, text),
                                &CMediaLink::OnInputText);
            }
            return false;
        }
        case WM_IME_COMPOSITION: {
            screen_.TouchActivity();
            if ((lParam & GCS_RESULTSTR) != 0) {
                std::string committed;
                if (g_imeReader.load()(window, &committed) && IsSentImeResult(committed)) {
                    RouteInputEvent(
                        screen_, BuildTextEventJson("FunOnInputText", screen_.Params().nOrderID, committed),
                        &CMediaLink::OnInputText);
                }
            }
            // A composition still in progress sends nothing: its text is sent once committed.
            // The default handling then makes the usual character messages.
            return false;
        }
        default:
            return false;
    }
}

void CScreenInput::OnClipboardChanged() {
    const HWND window = screen_.GetHWND();
    if (window == nullptr) return;
    // A notice without a change (the one at the viewer's registration, a repeated one, or one
    // that another program sent) has nothing to send: only what is copied while the window runs
    // goes to the phone.
    if (!ClipboardChangedSinceSeen()) return;
    std::string text;
    // Opened with the window: no other opener can take the open clipboard over meanwhile.
    const ClipboardRead read = ReadClipboardText(window, kClipboardSendLimit, &text);
    if (read == ClipboardRead::NotOpened) {
        // Another program holds the clipboard: look again shortly rather than lose the copy.
        ForgetClipboardSighting();
        if (clipboardRetries_ < kClipboardRetries) {
            ++clipboardRetries_;
            SetTimer(window, kClipboardRetryTimer, kClipboardRetryMs, nullptr);
        } else if (CMainLog* log = CMainLog::Get()) {
            log->Write("OnClipboardChange: the clipboard stayed busy");
        }
        return;
    }
    clipboardRetries_ = 0;
    // The phone's own text, just written by the program, goes no further.
    if (TakeOwnClipboardWrite(read == ClipboardRead::TooLarge ? nullptr : &text)) {
        if (CMainLog* log = CMainLog::Get()) log->Write("OnClipboardChange: the phone's own text");
        return;
    }
    if (read == ClipboardRead::TooLarge) {
        if (CMainLog* log = CMainLog::Get()) log->Write("OnClipboardChange SIZE>1000 quit");
        return;
    }
    if (read != ClipboardRead::Text || text.empty()) return;
    RouteInputEvent(screen_, BuildTextEventJson("FunOnSetClipBoard", screen_.Params().nOrderID, text),
                    &CMediaLink::OnSetClipBoard);
}

bool CScreenInput::HandleClipboardRetry(WPARAM timerId) {
    if (timerId != kClipboardRetryTimer) return false;
    KillTimer(screen_.GetHWND(), kClipboardRetryTimer);
    OnClipboardChanged();
    return true;
}
