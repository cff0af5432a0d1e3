/*
 * Keeps the addresses of all posted copies in one set guarded by one mutex, so a receiver can
 * check a wParam against it before owning and freeing it.
 */
#include "common/posted_text.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

namespace {

std::mutex g_lock;
std::unordered_set<const char*>& Outstanding() {
    static std::unordered_set<const char*> texts;
    return texts;
}

}  // namespace

bool PostTextMessage(HWND window, UINT message, const std::string& text) {
    if (window == nullptr) return false;
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    {
        std::lock_guard<std::mutex> guard(g_lock);
        // The copy is registered before posting, since the receiving thread may take it before
        // PostMessageA returns.
        Outstanding().insert(copy);
    }
    if (PostMessageA(window, message, reinterpret_cast<WPARAM>(copy), 0)) return true;
    std::lock_guard<std::mutex> guard(g_lock);
    Outstanding().erase(copy);
    delete[] copy;
    return false;
}

std::unique_ptr<char[]> TakePostedText(WPARAM wParam) {
    const char* text = reinterpret_cast<const char*>(wParam);
    std::lock_guard<std::mutex> guard(g_lock);
    // Erasing under the lock makes a second take of the same pointer return nullptr.
    if (text == nullptr || Outstanding().erase(text) == 0) return nullptr;
    return std::unique_ptr<char[]>(const_cast<char*>(text));
}
