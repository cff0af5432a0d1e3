// Interim: the video surface is not there yet; the window shows the layout's black area.
#include "video/screen_video.h"

#include "screen/screen_dlg.h"

ui::CControlUI* CreateVedioSurface(CScreenDlg&) { return nullptr; }

void CScreenDlg::StartVideoOrPreview() {}

void CScreenDlg::StopVideo(int) {}

void CScreenDlg::ShowErrorNote(char* text) { delete[] text; }

int CScreenDlg::SurfaceStatusNow() const { return Stopped; }

void CScreenDlg::SetSurfaceRotation(int) {}
