/*
 * Turns an error note into what the error display does: ReadErrorNote picks the tip by the
 * "szErrCode" string, and StopsVideo decides from the code's value whether the player stops.
 */
#include "video/error_note.h"

#include <cstdlib>

#include "common/json.h"

namespace {

bool StopsVideo(const std::string& code) {
    // atoi gives 0 for a code with no leading digits, so "abc" stops the video while "2500" does
    // not.
    const int value = std::atoi(code.c_str());
    return value != 1045 && !(value >= 2000 && value <= 2999);
}

}  // namespace

ErrorNoteAction ReadErrorNote(const char* text) {
    ErrorNoteAction action;
    const std::string code = JsonText(ParseJsonStart(text).get(), "szErrCode");
    if (code.empty()) return action;
    action.show = true;
    if (code == "1043" || code == "1046" || code == "1047") {
        action.message = "设备连接异常，请关闭窗口后重新打开！\r\n";
    } else {
        action.message = "设备操作异常，请关闭窗口后重新打开！\r\n";
    }
    action.message += "【err:" + code + "】";
    action.stopVideo = StopsVideo(code);
    return action;
}
