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
// emptying the clipboard. While the controller exists, the change notice of this write is not
// sent back to the phone (see TakeOwnClipboardWrite). False when the clipboard could not be
// written; nothing of the write is remembered then.
bool SetClipboardText(HWND owner, const std::string& text);

// The controller window, the clipboard viewer, exists (from its creation to its deletion); only
// then is the viewer's notice of the program's own write skipped.
void SetClipboardControllerPresent(bool present);

// The clipboard as it is now counts as seen: its change notices (the one that comes when the
// viewer registers, among them) carry nothing new until the clipboard changes. Nothing the user
// had copied before the window ran goes to the phone.
void MarkClipboardSeen();
// True when the clipboard changed since it was last seen (and it counts as seen now). A notice
// without a change (a second notice of the same change, a notice another program sent) is
// nothing to send.
bool ClipboardChangedSinceSeen();
// Forgets the last sighting: the current change is looked at again (after a read that failed).
void ForgetClipboardSighting();

// True when the clipboard's text is the program's own write, still unanswered by its notice: the
// phone's text is not sent back to it. `text` is what the clipboard holds now, or nullptr for a
// text too large to read. Once the write has ended, any answer uses it up: a different text means
// the user copied something after it, which goes to the phone, and the write's notice will not
// come any more.
bool TakeOwnClipboardWrite(const std::string* text);
