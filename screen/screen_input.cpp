// Interim: touches, keys, text and clipboard are not forwarded yet.
#include "screen/screen_dlg.h"

bool CScreenDlg::HandleKeyButtonNotify(ui::TNotifyUI&) { return false; }

bool CScreenDlg::HandleInputMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

void CScreenDlg::OnClipboardChanged() {}
