// What the shell console's commands read of the screen window: whether it (and its video
// control) exists, the launch values that go into every command, and the two windows involved.
// The screen window sets it; command threads and library threads read it, so every access takes
// the lock and readers get a copy.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>

struct ShellContextValues {
    bool screenWindowExists = false;
    bool videoControlExists = false;
    int nOrderID = 0;
    std::string szDeviceSigner;
    std::string PostFolderName;
    std::string szUCID;
    HWND consoleWindow = nullptr;     // the console found when it was started (not owned)
    HWND controllerWindow = nullptr;  // goes as wParam with every console text (not owned)
};

class CShellContext {
public:
    ShellContextValues Get() const;

    // The screen window was created (both true) or is going (both false).
    void SetWindowState(bool screenWindowExists, bool videoControlExists);
    // From the live launch parameters; again after every relaunch.
    void SetLaunchValues(int nOrderID, const std::string& szDeviceSigner, const std::string& PostFolderName,
                         const std::string& szUCID);
    void SetConsoleWindow(HWND console);
    void SetControllerWindow(HWND controller);
    HWND ConsoleWindow() const;

private:
    mutable std::mutex lock_;
    ShellContextValues values_;
};
