#include "input_fixture.h"

#include <gtest/gtest.h>

#include "common/message_box.h"
#include "common/message_tip.h"
#include "video/media_link.h"
#include "video/video_surface.h"

namespace input_test {

size_t ParentCount() {
    return Parent().Messages().size();
}

// Copies the whole message list and keeps the bytes of WM_COPYDATA messages of kind 3000 from
// index `from` on; a `from` at or past the end gives an empty list.
std::vector<std::string> InputEventsFrom(size_t from) {
    std::vector<std::string> texts;
    const std::vector<spine_test::ParentMessage> all = Parent().Messages();
    for (size_t i = from; i < all.size(); ++i) {
        if (all[i].message == WM_COPYDATA && all[i].dwData == 3000) texts.push_back(all[i].bytes);
    }
    return texts;
}

bool WaitForInputEvents(size_t from, size_t count, DWORD ms) {
    // Re-reads the parent's messages on each poll while pumping; true once at least `count`
    // kind-3000 blocks follow `from`, false after `ms`.
    return PumpUntil([&] { return InputEventsFrom(from).size() >= count; }, ms);
}

bool PutClipboard(const std::string& bytes) {
    // size + 1 so the copy below includes the zero byte that c_str() guarantees.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    if (block == nullptr) return false;
    char* p = static_cast<char*>(GlobalLock(block));
    memcpy(p, bytes.c_str(), bytes.size() + 1);
    GlobalUnlock(block);
    // Another process (the program writing the phone's text, the system's clipboard bridge) may
    // hold the clipboard for a while on a busy machine.
    for (int attempt = 0; attempt < 250; ++attempt) {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            const bool ok = SetClipboardData(CF_TEXT, block) != nullptr;
            CloseClipboard();
            // After SetClipboardData the block belongs to the system, so it is freed only on the
            // path where the clipboard could not be opened within the retries.
            return ok;
        }
        Sleep(20);
    }
    GlobalFree(block);
    return false;
}

std::string ReadClipboard() {
    std::string text;
    // The same retry policy as PutClipboard: 250 attempts 20 ms apart, about 5 s in all.
    for (int attempt = 0; attempt < 250; ++attempt) {
        if (OpenClipboard(nullptr)) {
            if (HANDLE h = GetClipboardData(CF_TEXT)) {
                if (const char* p = static_cast<const char*>(GlobalLock(h))) {
                    text = p;
                    GlobalUnlock(h);
                }
            }
            CloseClipboard();
            // The result is an empty string both when the clipboard holds no CF_TEXT and when it
            // could not be opened.
            return text;
        }
        Sleep(20);
    }
    return text;
}

std::string Gbk(const std::string& utf8) {
    // Each conversion first measures and then converts, UTF-8 to UTF-16 and then UTF-16 to code
    // page 936; explicit lengths mean no trailing zero is produced, and empty input gives an empty
    // result.
    std::wstring wide(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &wide[0],
                        static_cast<int>(wide.size()));
    std::string out(
        WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr),
        '\0');
    WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()), &out[0],
                        static_cast<int>(out.size()), nullptr, nullptr);
    return out;
}

}  // namespace input_test
