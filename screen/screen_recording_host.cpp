/*
 * Passes each call of the recording bar's host interface on to the phone window that owns this
 * object.
 */
#include "screen/screen_recording_host.h"

#include "screen/screen_dlg.h"

ui::CSkinWindow& CScreenRecordingHost::BarWindow() {
    return screen_;
}

LaunchParams CScreenRecordingHost::Params() const {
    return screen_.Params();
}

void CScreenRecordingHost::EditParams(const std::function<void(LaunchParams&)>& edit) {
    screen_.EditParams(edit);
}

void CScreenRecordingHost::PostToParent(int kind, const std::string& text) {
    screen_.PostToParent(kind, text);
}

void CScreenRecordingHost::ReportStat(int code) {
    screen_.ReportStat(code);
}

void CScreenRecordingHost::TouchActivity() {
    screen_.TouchActivity();
}

// The tool column is laid out after the normal layout has shown its tools.
void CScreenRecordingHost::RestoreNormalLayout() {
    screen_.ShowNormalLayout();
    screen_.LayoutToolbar();
}
