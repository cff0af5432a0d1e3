// CScreenTools: the tool column and the title-bar switches of the phone window: preview, group
// sync, refresh, screenshot and its folder, the extra column, scan, shake and the ROOT switch.
#pragma once

#include "ui/control.h"

class CScreenDlg;

class CScreenTools {
public:
    // `screen` is borrowed: the window that owns this object.
    explicit CScreenTools(CScreenDlg& screen) : screen_(screen) {}
    CScreenTools(const CScreenTools&) = delete;
    CScreenTools& operator=(const CScreenTools&) = delete;

    // A click or selection change of a tool. True when it was refused and nothing else may
    // handle it; false otherwise (the toolkit's own handling follows).
    bool HandleNotify(ui::TNotifyUI& msg);

private:
    CScreenDlg& screen_;  // borrowed
};
