// A screen window in the test process, with the controller's queue and a launch object of the
// test's choosing.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>

#include "message_pump.h"
#include "common/launch_params.h"
#include "app/msg_queue.h"
#include "screen/screen_dlg.h"

namespace screen_test {

class CQueueOwner : public IParentLinkOwner {
public:
    HWND ControllerWindow() const override { return nullptr; }
    void CurrentIds(int& nWinID, int& nOrderID) const override {
        nWinID = 0;
        nOrderID = 0;
    }
};

// The program's geometry file (the test executable's folder is the program's folder here).
std::string GeometryFile();
void RemoveGeometryFile();

// Launch parameters with every value set; `overrides` are JSON values by key.
LaunchParams MakeParams(const std::map<std::string, std::string>& overrides = {});

class ScreenWindow {
public:
    explicit ScreenWindow(const LaunchParams& params);
    ~ScreenWindow();
    CScreenDlg& Dlg() { return *dlg_; }
    HWND Hwnd() { return dlg_->GetHWND(); }
    bool Visible(const char* name);
    ui::CControlUI* Control(const char* name);
    SIZE WindowSize();

private:
    CQueueOwner owner_;
    CMsgQueue queue_{owner_};
    std::unique_ptr<CScreenDlg> dlg_;
};

using test_support::Pump;
using test_support::PumpUntil;

}  // namespace screen_test
