#include "screen/clipboard_sync.h"

#include <atomic>
#include <cstring>

#include "common/main_log.h"

namespace {

// The controller is the clipboard viewer. Without it there is no change notice to skip.
std::atomic<bool> g_controllerPresent{false};
// Raised when the program itself wrote the clipboard; the viewer's next notice clears it.
std::atomic<bool> g_ownWrite{false};

// Another program (a clipboard manager, the one that just copied) may hold the clipboard open
// for a moment: ask again a few times before giving up.
bool OpenClipboardPatiently(HWND owner) {
    constexpr int kAttempts = 20;
    constexpr DWORD kPauseMs = 10;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(kPauseMs);
    }
    return false;
}

}  // namespace

ClipboardRead ReadClipboardText(HWND owner, size_t limit, std::string* text) {
    text->clear();
    if (!OpenClipboardPatiently(owner)) return ClipboardRead::NotOpened;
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
    if (!OpenClipboardPatiently(owner)) {
        GlobalFree(block);
        if (CMainLog* log = CMainLog::Get()) log->Write("SetClipboardText: the clipboard stayed busy");
        return false;
    }
    // Raised before the clipboard changes: the viewer's notice may be handled on the window
    // thread before this thread goes on, and must already find the flag.
    if (g_controllerPresent.load()) g_ownWrite = true;
    EmptyClipboard();
    const bool stored = SetClipboardData(CF_TEXT, block) != nullptr;
    if (!stored) GlobalFree(block);
    CloseClipboard();
    if (!stored) {
        if (CMainLog* log = CMainLog::Get())
            log->Write("SetClipboardText: not stored, error %lu", GetLastError());
    }
    return stored;
}

void SetClipboardControllerPresent(bool present) {
    g_controllerPresent = present;
    if (!present) g_ownWrite = false;
}

bool TakeOwnClipboardWrite() {
    return g_controllerPresent.load() && g_ownWrite.exchange(false);
}
