#include "app/keyboard_hook.h"

#include "app/main_wnd.h"
#include "screen/screen_window.h"

namespace {

HHOOK g_hook = nullptr;

bool KeyHeld(int virtualKey) {
    return (GetAsyncKeyState(virtualKey) & 0x8000) != 0;
}

LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == WM_KEYDOWN) {
        const KBDLLHOOKSTRUCT* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        const HookAction action =
            HookActionFor(key->vkCode, KeyHeld(VK_CONTROL), KeyHeld(VK_SHIFT), KeyHeld(VK_MENU));
        CMainWnd* controller = CMainWnd::Existing();
        IScreenWindow* screen = controller != nullptr ? controller->Screen() : nullptr;
        if (screen != nullptr) {
            switch (action) {
                case HookAction::kRecordingStart:
                    screen->RecordingStartAction();
                    break;
                case HookAction::kRecordingPause:
                    screen->RecordingPauseAction();
                    break;
                case HookAction::kRecordingStop:
                    screen->RecordingStopAction();
                    break;
                case HookAction::kNone:
                    break;
            }
        }
    }
    return CallNextHookEx(g_hook, code, wParam, lParam);  // other applications still get the key
}

}  // namespace

HookAction HookActionFor(DWORD virtualKey, bool ctrlHeld, bool shiftHeld, bool altHeld) {
    if (ctrlHeld || shiftHeld || altHeld) return HookAction::kNone;
    switch (virtualKey) {
        case VK_F4:
            return HookAction::kRecordingStart;
        case VK_F5:
            return HookAction::kRecordingPause;
        case VK_F6:
            return HookAction::kRecordingStop;
        default:
            return HookAction::kNone;
    }
}

bool InstallKeyboardHook() {
    if (g_hook != nullptr) return true;
    g_hook = SetWindowsHookExA(WH_KEYBOARD_LL, KeyboardProc, GetModuleHandleA(nullptr), 0);
    return g_hook != nullptr;
}
