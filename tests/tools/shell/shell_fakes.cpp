#include "shell_fakes.h"

ConsoleReceiver::ConsoleReceiver() {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = Proc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ShellTestConsoleReceiver";
    RegisterClassA(&windowClass);  // a second registration fails harmlessly
    window_ = CreateWindowA("ShellTestConsoleReceiver", "receiver", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                            GetModuleHandleA(nullptr), this);
}

ConsoleReceiver::~ConsoleReceiver() {
    DestroyWindow(window_);
}

std::vector<std::string> ConsoleReceiver::Lines() const {
    std::vector<std::string> lines;
    for (const Text& t : texts) lines.push_back(t.bytes);
    return lines;
}

LRESULT CALLBACK ConsoleReceiver::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        SetWindowLongPtrA(
            window, GWLP_USERDATA,
            reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
    } else if (message == WM_COPYDATA) {
        auto* self = reinterpret_cast<ConsoleReceiver*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        self->texts.push_back(
            {data->dwData, wParam, std::string(static_cast<const char*>(data->lpData), data->cbData)});
        return TRUE;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
