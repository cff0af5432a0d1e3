/*
 * Runs this thread's window messages for a fixed time, letting the toolkit's skin windows
 * pre-translate each message before the usual translate and dispatch.
 */
#include "message_pump.h"

#include "ui/skin_window.h"

namespace test_support {

void Pump(DWORD ms) {
    const DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!ui::CSkinWindow::PreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        }
        Sleep(1);
    } while (GetTickCount() - start < ms);
}

}  // namespace test_support
