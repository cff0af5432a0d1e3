/*
 * Drives the real program from tests: polling waits, real mouse and keyboard input through
 * SendInput, and RunningProgram, which installs the program into a fresh folder, starts it with
 * the phone's launch object and finds its windows. The constructor waits for the screen window and
 * then its child window. Close ends the process and the destructor calls Close again, so a second
 * Close posts nothing and only waits.
 */
#include "running_program.h"

#include <iterator>

#include "phone_run.h"
#include "phone_window.h"

namespace test_support {

using namespace spine_test;

bool WaitUntil(const std::function<bool()>& condition, DWORD ms) {
    // The deadline is checked only after a failed check, so the condition is tried at least once,
    // even with ms = 0.
    const uint64_t deadline = NowMs() + ms;
    while (!condition()) {
        if (NowMs() > deadline) return false;
        Sleep(30);
    }
    return true;
}

bool WaitForPhoneVideoAndControl(DWORD ms) {
    return WaitUntil(
        [] {
            // Both counters must be positive: pictures being sent alone does not end the wait
            // without a control client.
            return RunPhone().StateNumber("framesSent") > 0 && RunPhone().StateNumber("controlClients") > 0;
        },
        ms);
}

void MouseClickAt(POINT pt) {
    SetCursorPos(pt.x, pt.y);
    // The pauses let the cursor move and each button event be handled before the next arrives.
    Sleep(50);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &in, sizeof(in));
    Sleep(80);
    in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &in, sizeof(in));
    Sleep(150);
}

void Keys(std::initializer_list<WORD> keys) {
    for (WORD k : keys) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = k;
        SendInput(1, &in, sizeof(in));
    }
    // Releases run in reverse, so for {VK_CONTROL, 'V'} the order is Ctrl down, V down, V up, Ctrl
    // up.
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = *it;
        in.ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(1, &in, sizeof(in));
    }
    Sleep(200);
}

RunningProgram::RunningProgram(const std::string& name, std::map<std::string, std::string> overrides,
                               const char* extraFile) {
    folder_ = FreshFolder(name);
    exe_ = InstallProgram(folder_);
    CopyFileA((BinDir() + "KVMediaView.dll").c_str(), (folder_ + "KVMediaView.dll").c_str(), FALSE);
    if (extraFile != nullptr) {
        CopyFileA((BinDir() + extraFile).c_str(), (folder_ + extraFile).c_str(), FALSE);
    }
    CreateDirectoryA((folder_ + "Log").c_str(), nullptr);
    // An empty config file in the Log folder is what switches the program's log on here.
    WriteWholeFile(folder_ + "Log\\config.txt", "");
    started_ = process_.Start(exe_, PhoneLaunch(overrides));
    // Only waits for the window when the process started; otherwise screen_ stays null and Ready()
    // is false.
    if (started_) screen_ = WaitForWindow(process_.Pid(), "ScreenWnd", 15000);
    // The video's child window comes with the layout, a little after the window itself.
    const uint64_t deadline = NowMs() + 10000;
    while (screen_ != nullptr && child_ == nullptr && NowMs() < deadline) {
        child_ = FindWindowExA(screen_, nullptr, "BUTTON", "vedio");
        if (child_ == nullptr) Sleep(50);
    }
}

DWORD RunningProgram::Close() {
    // Posting instead of sending keeps this thread from blocking on the program; screen_ is
    // cleared so a later Close does not post again.
    if (screen_ != nullptr) PostMessageA(screen_, WM_CLOSE, 2, 0);
    screen_ = nullptr;
    const DWORD code = process_.WaitExit(10000);
    // A process still alive after 10 s is killed, and STILL_ACTIVE is returned to show it.
    if (code == STILL_ACTIVE) process_.Kill();
    return code;
}

POINT RunningProgram::ChildCentre() const {
    RECT rc;
    GetWindowRect(child_, &rc);
    // Screen coordinates, which is what MouseClickAt expects.
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

std::string RunningProgram::LogText() const {
    std::string all;
    for (const std::string& file : FilesIn(folder_ + "Log\\", "*.log"))
        all += ReadWholeFile(folder_ + "Log\\" + file);
    return all;
}

}  // namespace test_support
