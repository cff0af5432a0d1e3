// The programs the stand-in started, one per window number, with their launch objects.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct Child {
    int winId = 0;
    std::string launchText;    // sent again as the fresh launch object in answer to 8334
    HANDLE process = nullptr;  // owned
    DWORD pid = 0;
    bool exited = false;
};

class CChildren {
public:
    ~CChildren();
    // Starts `exe` with the command line "\"exe\" launchText"; false when it cannot be started.
    bool Start(const std::string& exe, const std::string& launchText, Child** started);
    Child* FindByWinId(int winId);
    // Marks ended children; returns them (for logging) once each.
    std::vector<Child*> CollectExited();
    bool AllExited() const;
    bool Empty() const { return children_.empty(); }

    // The top-level window of class "ScreenWnd" of the process, or nullptr.
    static HWND FindScreenWindow(DWORD pid);

private:
    std::vector<Child*> children_;  // owned
};
