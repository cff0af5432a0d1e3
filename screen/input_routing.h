// Where an input event goes: to the parent client while the window's group sync runs
// ("nShowMult" 2, queued as WM_COPYDATA 3000), otherwise to the media library's function of the
// same name (which drops it while its control channel is not connected). Never both.
#pragma once

#include <string>

#include "video/media_link.h"

class CScreenDlg;

// A function of the media library binding taking the event text.
using MediaEventFn = std::string (CMediaLink::*)(const std::string& text);

// Routes one event text (any thread).
void RouteInputEvent(CScreenDlg& screen, const std::string& text, MediaEventFn mediaFunction);

// True while the recording store records: events then carry "recode": true.
bool RecordingActive();

// In the playback (2) and macro-plan (3) modes the phone is not operated by hand: shows the tip of
// the mode and returns true; false in the other modes.
bool RefuseManualInput(CScreenDlg& screen);
