// The local clipboard and the phone's clipboard kept in step: reading the local text for the
// phone, and writing the phone's text locally without sending it back.
#pragma once

#include <windows.h>

#include <string>

// Largest clipboard block (allocated size, in bytes) whose text is sent to the phone.
constexpr size_t kClipboardSendLimit = 1000;

enum class ClipboardRead {
    Text,       // `text` holds the clipboard's text (possibly empty)
    NoText,     // no CF_TEXT on the clipboard
    TooLarge,   // the CF_TEXT block is larger than `limit`
    NotOpened,  // the clipboard could not be opened
};

// Reads CF_TEXT up to its zero byte (the clipboard opened with `owner`, which may be nullptr).
// With `limit` > 0, blocks whose allocated size exceeds it are refused unread.
ClipboardRead ReadClipboardText(HWND owner, size_t limit, std::string* text);

// The phone's copied or cut text onto the local clipboard (any thread; the media library calls
// it on its own thread). The clipboard is opened with `owner`, a window of the program, which
// becomes the clipboard's owner: opened without a window, the system refuses the data after
// emptying the clipboard. The controller's next clipboard notice, caused by this write, is then
// not sent back to the phone. False when the clipboard could not be written.
bool SetClipboardText(HWND owner, const std::string& text);

// The controller window, the clipboard viewer, exists (from its creation to its deletion); only
// then is the viewer's notice of the program's own write skipped.
void SetClipboardControllerPresent(bool present);
// True once after SetClipboardText wrote the clipboard while the controller exists: the change
// notice of that write is not sent back to the phone.
bool TakeOwnClipboardWrite();
