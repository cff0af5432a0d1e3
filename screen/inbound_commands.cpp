// Interim: the parent client's commands other than those of the window itself are not taken yet.
#include "screen/screen_dlg.h"

bool CScreenDlg::HandleInboundMessage(UINT, WPARAM, LPARAM, LRESULT&) { return false; }
