// The error display of the phone window (message 3055): what a note {"szErrCode": text} from the
// stream player's reports or the media library's errors makes the window do.
#pragma once

#include <string>

// What the error display does with a note.
struct ErrorNoteAction {
    bool show = false;       // a tip is shown and the control channel closed
    std::string message;     // the tip text (ANSI)
    bool stopVideo = false;  // the player is closed and the surface shows the failure
};

// Reads a JSON note {"szErrCode": text}: nothing for a text that is not JSON or has no non-empty
// string "szErrCode"; otherwise the tip ("设备连接异常…" for 1043, 1046 and 1047, else
// "设备操作异常…", followed by "【err:" code "】"), and a stop unless the code's value is 1045 or
// lies in 2000..2999.
ErrorNoteAction ReadErrorNote(const char* text);
