// The screen window's video: the surface control made for the layout type "Vedio".
#pragma once

#include "ui/control.h"

class CScreenDlg;

// Makes the video surface for the window's "Vedio" control.
ui::CControlUI* CreateVedioSurface(CScreenDlg& screen);
