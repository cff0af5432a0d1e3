/*
 * Turns a player error (code, kind) into its code text, its action code and a JSON note, then
 * sends the report and posts the note. The launch text and window handle are copied through the
 * media port, and the note is posted only for the three shown kinds. For example, code 5 with kind
 * 8003 gives "8005", action code 8003, and {"szErrCode":"8005"} on the screen window.
 */
#include "video/report_error.h"

#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstring>

#include "common/parent_link.h"
#include "common/json.h"
#include "common/window_post.h"
#include "interfaces/parent_messages.h"
#include "video/media_port.h"

std::string PlayerErrorCodeText(int code, int kind) {
    const char* prefix = nullptr;
    if (kind == kPlayerErrorKindStream) {
        prefix = "10";
    } else if (kind == kPlayerErrorKindDecoder || kind == kPlayerErrorKindStalled) {
        prefix = "80";
    } else {
        return std::string();
    }
    char text[16];
    // A negative code prints as eight hex digits, e.g. -1 with kind 0 gives "10ffffffff" (10
    // characters), which fits the 16-byte buffer.
    std::snprintf(text, sizeof(text), "%s%02x", prefix, static_cast<unsigned>(code));
    return text;
}

int LeadingDecimalValue(const std::string& text) {
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // The check runs after every digit, so the long long never gets past ten times INT_MAX
        // plus nine and cannot overflow.
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

int PlayerErrorActionCode(int code, int kind) {
    if (kind == kPlayerErrorKindStream) return LeadingDecimalValue(PlayerErrorCodeText(code, kind));
    return kind;
}

std::string ErrorNoteText(const std::string& codeText) {
    cJSON* note = cJSON_CreateObject();
    cJSON_AddStringToObject(note, "szErrCode", codeText.c_str());
    return PrintCompactAndDelete(note);
}

void ReportError(int code, int kind) {
    std::string launchText;
    HWND window = nullptr;
    // Only copies are taken while the port is held; the report and the post run after With
    // returns, which keeps the held call short as With requires.
    const bool attached = media_port::With([&](IMediaWindow& host) {
        launchText = host.LaunchText();
        window = host.Window();
    });
    if (!attached) return;
    const std::string note = ErrorNoteText(PlayerErrorCodeText(code, kind));
    // Every kind is reported, even those with no note; e.g. code 0xff with kind 0 gives "10ff", so
    // the action code is 10.
    parent_link::SendDirectReport(launchText, PlayerErrorActionCode(code, kind));
    if (kind != kPlayerErrorKindStream && kind != kPlayerErrorKindDecoder && kind != kPlayerErrorKindStalled)
        return;
    PostTextMessage(window, parent_messages::kErrorDisplay, note);
}
