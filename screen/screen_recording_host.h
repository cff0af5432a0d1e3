// The phone window as the recording bar's host (recording/recording_bar.h).
#pragma once

#include "recording/recording_bar.h"

class CScreenDlg;

class CScreenRecordingHost : public IRecordingBarHost {
public:
    // `screen` is borrowed: the window that owns this object.
    explicit CScreenRecordingHost(CScreenDlg& screen) : screen_(screen) {}

    ui::CSkinWindow& BarWindow() override;
    LaunchParams Params() const override;
    void EditParams(const std::function<void(LaunchParams&)>& edit) override;
    void PostToParent(int kind, const std::string& text) override;
    void ReportStat(int code) override;
    void TouchActivity() override;
    void RestoreNormalLayout() override;

private:
    CScreenDlg& screen_;  // borrowed
};
