// Interim: the recording modes show the normal layout's parts only.
#include "screen/screen_dlg.h"

void CScreenDlg::ShowRecordingLayout() {}
void CScreenDlg::ShowPlaybackLayout() {}
void CScreenDlg::ShowMacroLayout() {}
void CScreenDlg::RecordingStartAction() {}
void CScreenDlg::RecordingPauseAction() {}
void CScreenDlg::RecordingStopAction() {}
bool CScreenDlg::HandleRecordingNotify(ui::TNotifyUI&) { return false; }
bool CScreenDlg::HandleRecordingTimer(WPARAM) { return false; }
bool CScreenDlg::ConfirmCloseWhileRecording() { return true; }
