#include "screen/clipboard_sync.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "common/main_log.h"

namespace {

// The controller is the clipboard viewer. Without it there is no change notice to skip.
std::atomic<bool> g_controllerPresent{false};

// The program's own write whose change notice has not been handled yet: the text it wrote. Its
// notice is recognised by the text, not by a flag counting notices: a write whose notice never
// comes (one that failed, or changed nothing) must not swallow the user's next copy.
struct OwnWrite {
    bool pending = false;
    bool writing = false;  // the write has not ended yet: its notice is still to come
    std::string text;
    unsigned serial = 0;  // tells one write from the next
};
std::mutex g_ownWriteLock;
OwnWrite g_ownWrite;

// The clipboard's sequence number when it was last looked at (0: never, or not known).
std::atomic<DWORD> g_seenSequence{0};

// Another program (a clipboard manager, the one that just copied, the system's own bridge to
// other desktops) may hold the clipboard open for a while on a busy machine: ask again for up to
// `ms` before giving up.
bool OpenClipboardPatiently(HWND owner, DWORD ms) {
    constexpr DWORD kPauseMs = 10;
    for (DWORD waited = 0;; waited += kPauseMs) {
        if (OpenClipboard(owner)) return true;
        if (waited >= ms) return false;
        Sleep(kPauseMs);
    }
}

// The window thread reads briefly (a read that fails is tried again later); the library's thread
// that writes the phone's text may wait longer, since nothing else waits for it.
constexpr DWORD kReadPatienceMs = 200;
constexpr DWORD kWritePatienceMs = 3000;

unsigned NoteOwnWrite(const std::string& text) {
    std::lock_guard<std::mutex> guard(g_ownWriteLock);
    g_ownWrite.pending = true;
    g_ownWrite.writing = true;
    g_ownWrite.text = text;
    return ++g_ownWrite.serial;
}

// The write ended; a write that failed leaves nothing to recognise.
void EndOwnWrite(unsigned serial, bool stored) {
    std::lock_guard<std::mutex> guard(g_ownWriteLock);
    if (g_ownWrite.serial != serial) return;
    g_ownWrite.writing = false;
    if (!stored) g_ownWrite.pending = false;
}

}  // namespace

ClipboardRead ReadClipboardText(HWND owner, size_t limit, std::string* text) {
    text->clear();
    if (!OpenClipboardPatiently(owner, kReadPatienceMs)) return ClipboardRead::NotOpened;
    ClipboardRead result = ClipboardRead::NoText;
    if (IsClipboardFormatAvailable(CF_TEXT)) {
        HANDLE block = GetClipboardData(CF_TEXT);
        if (block != nullptr) {
            const size_t size = GlobalSize(block);
            if (limit > 0 && size > limit) {
                result = ClipboardRead::TooLarge;
            } else if (const char* bytes = static_cast<const char*>(GlobalLock(block))) {
                // Bounded by the block: a text without its zero byte does not run past it.
                const void* end = std::memchr(bytes, 0, size);
                text->assign(bytes, end != nullptr ? static_cast<const char*>(end) - bytes : size);
                GlobalUnlock(block);
                result = ClipboardRead::Text;
            }
        }
    }
    CloseClipboard();
    return result;
}

bool SetClipboardText(HWND owner, const std::string& text) {
    const size_t length = std::strlen(text.c_str());
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, length + 2);
    if (block == nullptr) return false;
    if (char* bytes = static_cast<char*>(GlobalLock(block))) {
        std::memcpy(bytes, text.c_str(), length + 1);
        GlobalUnlock(block);
    }
    if (!OpenClipboardPatiently(owner, kWritePatienceMs)) {
        GlobalFree(block);
        if (CMainLog* log = CMainLog::Get()) log->Write("SetClipboardText: the clipboard stayed busy");
        return false;
    }
    // Noted before the clipboard changes: the viewer's notice may be handled on the window thread
    // before this thread goes on, and must already find it.
    const unsigned serial = g_controllerPresent.load() ? NoteOwnWrite(text.c_str()) : 0;
    EmptyClipboard();
    const bool stored = SetClipboardData(CF_TEXT, block) != nullptr;
    if (!stored) GlobalFree(block);
    CloseClipboard();
    // A write that failed may have emptied the clipboard: its notice carries no text of the phone.
    if (serial != 0) EndOwnWrite(serial, stored);
    if (!stored) {
        if (CMainLog* log = CMainLog::Get())
            log->Write("SetClipboardText: not stored, error %lu", GetLastError());
    }
    return stored;
}

void SetClipboardControllerPresent(bool present) {
    g_controllerPresent = present;
    if (!present) {
        std::lock_guard<std::mutex> guard(g_ownWriteLock);
        g_ownWrite.pending = false;
    }
}

void MarkClipboardSeen() {
    g_seenSequence = GetClipboardSequenceNumber();
}

bool ClipboardChangedSinceSeen() {
    const DWORD now = GetClipboardSequenceNumber();
    // Without a sequence number (0) every notice counts as a change.
    return now == 0 || g_seenSequence.exchange(now) != now;
}

void ForgetClipboardSighting() {
    g_seenSequence = 0;
}

bool TakeOwnClipboardWrite(const std::string* text) {
    if (!g_controllerPresent.load()) return false;
    std::lock_guard<std::mutex> guard(g_ownWriteLock);
    if (!g_ownWrite.pending) return false;
    const bool own =
        text == nullptr ? g_ownWrite.text.size() + 2 > kClipboardSendLimit : *text == g_ownWrite.text;
    // A copy of the user's seen while the write still runs (the write waits for the clipboard, or
    // for the previous owner to let go of it) goes to the phone, and the write's own notice, still
    // to come, is skipped all the same.
    if (own || !g_ownWrite.writing) g_ownWrite.pending = false;
    return own;
}
