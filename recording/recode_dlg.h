// CRecodeDlg: the naming dialog of a stopped recording. It asks for the plan's name, refuses an
// empty name and a name already in the plan list, and saves the recording under the name; closed
// any other way it discards the recording (after asking while one is still open).
//
// Life: opened by the recording bar without a modal loop, owned by the bar's window; the object
// deletes itself once its window is gone. It tells the bar when it closes, so the bar returns to
// its start.
#pragma once

#include <windows.h>

#include <string>

#include "ui/skin_window.h"

class CRecordingBar;

class CRecodeDlg : public ui::CSkinWindow {
public:
    static constexpr const char* kWindowClass = "RecodeWnd";
    static constexpr const char* kWindowText = "录制";
    static constexpr const char* kDefaultName = "默认方案";

    // Creates the dialog owned by the bar's window, shows it and gives it the focus. nullptr
    // when the window cannot be created. `bar` is borrowed and outlives the dialog's window (the
    // dialog is an owned window: it goes before its owner).
    static CRecodeDlg* Open(CRecordingBar& bar);

    const char* GetWindowClassName() const override { return kWindowClass; }
    std::string GetSkinFile() override { return "recode.xml"; }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    void OnFinalMessage(HWND hwnd) override;

private:
    explicit CRecodeDlg(CRecordingBar& bar) : bar_(&bar) {}
    ~CRecodeDlg() override = default;

    void OnSure();
    // A close request: false keeps the dialog (the user chose to go on with the recording).
    bool MayClose();

    CRecordingBar* bar_;  // borrowed; nullptr once the bar was told the dialog went
};

// The name as the user typed it, without leading and trailing white space.
std::string TrimPlanName(const std::string& text);
