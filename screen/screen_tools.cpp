// Interim: the tool buttons do nothing yet.
#include "screen/screen_dlg.h"

bool CScreenDlg::HandleToolNotify(ui::TNotifyUI&) { return false; }
