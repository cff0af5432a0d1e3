// The real vidlomo.exe, installed into a fresh folder and started with a launch object on the
// simulated phone of the run, and real input (SendInput) as a user gives it.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>

#include "process_support.h"

namespace test_support {

// Polls (without pumping this thread's messages) until the condition holds or `ms` passed.
bool WaitUntil(const std::function<bool()>& condition, DWORD ms);

// Waits until the simulated phone of the run sends pictures and has a control client.
bool WaitForPhoneVideoAndControl(DWORD ms = 15000);

// A left click at a screen point: the cursor goes there, the button goes down and up.
void MouseClickAt(POINT pt);
// Presses the keys in order and releases them in reverse order (a chord such as Ctrl+V).
void Keys(std::initializer_list<WORD> keys);

class RunningProgram {
public:
    // Installs the program into a fresh folder `name` (with the media library, `extraFile` from
    // the build folder when given, and the log switched on), starts it with the phone's launch
    // object and `overrides`, and waits for its screen window and the video's child window.
    explicit RunningProgram(const std::string& name, std::map<std::string, std::string> overrides = {},
                            const char* extraFile = nullptr);
    ~RunningProgram() { Close(); }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Closes the window without the recording question and waits for the process to end; its
    // exit code (STILL_ACTIVE when it had to be killed, 0 when it was closed already).
    DWORD Close();
    bool Ready() const { return started_ && screen_ != nullptr && child_ != nullptr; }
    HWND Screen() const { return screen_; }
    HWND Child() const { return child_; }
    DWORD Pid() const { return process_.Pid(); }
    // The program's folder, with a trailing backslash.
    const std::string& Folder() const { return folder_; }
    bool Running() { return process_.Running(); }
    POINT ChildCentre() const;
    // The program's log files, concatenated.
    std::string LogText() const;

private:
    std::string folder_, exe_;
    spine_test::Process process_;
    bool started_ = false;
    HWND screen_ = nullptr, child_ = nullptr;
};

}  // namespace test_support
