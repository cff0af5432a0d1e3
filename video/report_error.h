// Error reports of the stream player (and the close action of the screen window) to the parent
// client, and the note shown on the screen window for the errors the user must see.
#pragma once

#include <string>

// Kinds of the player's error reports that are also shown on the screen window.
constexpr int kPlayerErrorKindStream = 0;
constexpr int kPlayerErrorKindDecoder = 8003;
constexpr int kPlayerErrorKindStalled = 8005;

// Reports (code, kind) to the parent client as WM_COPYDATA 2000 (the launch text with
// "inActionCode") and, for kinds 0, 8003 and 8005, posts the error note to the screen window
// (message 3055). Nothing when the screen window does not exist. Any thread: the player calls it
// from its own threads.
void ReportError(int code, int kind);

// The error code text of a report: kind 0 -> "10" and the code in lower-case hexadecimal with
// at least two digits, kinds 8003 and 8005 -> "80" and the same, other kinds -> "". Negative codes
// are written as their 32-bit two's complement (eight digits), so no code is cut.
std::string PlayerErrorCodeText(int code, int kind);

// "inActionCode" of a report: for kind 0 the decimal value of the code text's leading digits
// (code 0x2a -> "102a" -> 102), otherwise the kind itself.
int PlayerErrorActionCode(int code, int kind);

// Decimal value of the leading digits of a text ("102a" -> 102, "2001" -> 2001, "x" -> 0); values
// beyond the int range saturate.
int LeadingDecimalValue(const std::string& text);

// {"szErrCode": codeText}, printed compactly.
std::string ErrorNoteText(const std::string& codeText);
