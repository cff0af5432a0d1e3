// The screen window's keyboard, text, phone-key buttons and clipboard.
#include <windows.h>
#include <imm.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "app/main_wnd.h"
#include "common/main_log.h"
#include "screen/clipboard_sync.h"
#include "screen/input_events.h"
#include "screen/input_forwarding.h"
#include "screen/input_routing.h"
#include "screen/key_table.h"
#include "screen/screen_dlg.h"
#include "screen/touch_input.h"
#include "video/media_link.h"
#include "video/vedio_ui.h"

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

void InstallInputForwarding() {
    SetSurfaceInputHook(&SurfaceTouchHook);
    CMediaLink& media = CMediaLink::GetInstance();
    CMediaEvents events = media.Events();
    events.clipboardText = [](const std::string& text) { SetClipboardText(text); };
    media.SetEvents(events);
}

bool CScreenDlg::HandleKeyButtonNotify(ui::TNotifyUI& msg) {
    if (msg.type != "click" || msg.sender == nullptr) return false;
    const std::string& name = msg.sender->GetName();
    for (const KeyButton& button : kKeyButtons) {
        if (name != button.name) continue;
        const bool recode = button.recodeWhileRecording && RecordingActive();
        RouteInputEvent(*this, BuildKeyButtonJson(button.fun, Params().nOrderID, recode),
                        button.mediaFunction);
        ReportStat(button.statCode);
        return true;
    }
    return false;
}

bool CScreenDlg::HandleInputMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    result = 0;
    if (surface_ == nullptr) return false;
    switch (message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            TouchActivity();
            if (CtrlHeld()) {
                // Compared as the message's value, small letters included.
                if (wParam == 'C' || wParam == 'c') {
                    if (Params().nShowMult != kSyncRunning) {
                        CMediaLink::GetInstance().QueryCopyClipBoard(BuildOrderIdJson(Params().nOrderID));
                    }
                    return false;
                }
                if (wParam == 'V' || wParam == 'v') {
                    std::string text;
                    ReadClipboardText(GetHWND(), 0, &text);
                    if (!text.empty()) {
                        RouteInputEvent(*this,
                                        BuildTextEventJson("FunOnPasteClipBoard", Params().nOrderID, text),
                                        &CMediaLink::OnPasteClipBoard);
                    }
                    return false;
                }
            }
            if (const char* code = AndroidKeyCode(static_cast<unsigned>(wParam))) {
                RouteInputEvent(*this, BuildTextEventJson("FunOnInputKeyEvent", Params().nOrderID, code),
                                &CMediaLink::OnInputKeyEvent);
            }
            // The toolkit and the system keep their own handling (Alt+F4 among it).
            return false;
        }
        case WM_CHAR: {
            TouchActivity();
            if (IsSentCharacter(static_cast<unsigned>(wParam))) {
                const std::string text(1, static_cast<char>(wParam));
                RouteInputEvent(*this, BuildTextEventJson("FunOnInputText", Params().nOrderID, text),
                                &CMediaLink::OnInputText);
            }
            return false;
        }
        case WM_IME_COMPOSITION: {
            TouchActivity();
            if ((lParam & GCS_RESULTSTR) != 0) {
                std::string committed;
                if (g_imeReader.load()(GetHWND(), &committed) && IsSentImeResult(committed)) {
                    RouteInputEvent(*this, BuildTextEventJson("FunOnInputText", Params().nOrderID, committed),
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

void CScreenDlg::OnClipboardChanged() {
    if (GetHWND() == nullptr) return;
    if (CMainWnd* controller = CMainWnd::Existing()) {
        if (controller->SkipClipboardChange()) {
            controller->SetSkipClipboardChange(false);
            return;
        }
    }
    std::string text;
    const ClipboardRead read = ReadClipboardText(nullptr, kClipboardSendLimit, &text);
    if (read == ClipboardRead::TooLarge) {
        if (CMainLog* log = CMainLog::Get()) log->Write("OnClipboardChange SIZE>1000 quit");
        return;
    }
    if (read != ClipboardRead::Text || text.empty()) return;
    RouteInputEvent(*this, BuildTextEventJson("FunOnSetClipBoard", Params().nOrderID, text),
                    &CMediaLink::OnSetClipBoard);
}
