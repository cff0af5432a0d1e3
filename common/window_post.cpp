#include "common/window_post.h"

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

using Task = std::function<void()>;

// The type key of texts; tasks have none (they are told apart by their own kind).
const void* TextKey() {
    return window_post_detail::TypeKey<char[]>();
}

void FreeText(void* value) {
    delete[] static_cast<char*>(value);
}

// One value this process posted and the window has not taken yet. A text posted with one message
// number must never be taken as a task or as an object of another type, nor the reverse.
struct Outstanding {
    bool task = false;
    const void* typeKey = nullptr;   // texts and objects
    HWND window = nullptr;           // the window it was posted to
    void (*free)(void*) = nullptr;   // texts and objects; tasks are never freed unrun
};

std::mutex g_lock;
std::unordered_map<void*, Outstanding>& Values() {
    static std::unordered_map<void*, Outstanding> values;
    return values;
}

void Register(void* value, const Outstanding& entry) {
    std::lock_guard<std::mutex> guard(g_lock);
    Values()[value] = entry;
}

// True when the value was posted by this process as this kind and not taken yet; it is taken now.
bool Take(void* value, bool task, const void* typeKey) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto found = Values().find(value);
    if (value == nullptr || found == Values().end() || found->second.task != task ||
        found->second.typeKey != typeKey)
        return false;
    Values().erase(found);
    return true;
}

}  // namespace

namespace window_post_detail {

bool PostOwned(HWND window, UINT message, void* value, const void* typeKey, void (*free)(void*), bool inLParam,
               uintptr_t other) {
    if (value == nullptr) return false;
    if (window == nullptr) {
        free(value);
        return false;
    }
    FreeOrphanedPosts();
    Register(value, Outstanding{false, typeKey, window, free});
    const uintptr_t carried = reinterpret_cast<uintptr_t>(value);
    const WPARAM wParam = static_cast<WPARAM>(inLParam ? other : carried);
    const LPARAM lParam = static_cast<LPARAM>(inLParam ? carried : other);
    if (PostMessageA(window, message, wParam, lParam)) return true;
    if (Take(value, false, typeKey)) free(value);
    return false;
}

void* TakeOwned(uintptr_t param, const void* typeKey) {
    void* value = reinterpret_cast<void*>(param);
    return Take(value, false, typeKey) ? value : nullptr;
}

}  // namespace window_post_detail

size_t FreeOrphanedPosts() {
    std::vector<std::pair<void*, void (*)(void*)>> orphans;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        for (auto it = Values().begin(); it != Values().end();) {
            // A destroyed window's queue went with it: nothing will take these any more.
            if (!it->second.task && !IsWindow(it->second.window)) {
                orphans.emplace_back(it->first, it->second.free);
                it = Values().erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const auto& orphan : orphans) orphan.second(orphan.first);
    return orphans.size();
}

size_t OutstandingPosts() {
    std::lock_guard<std::mutex> guard(g_lock);
    return Values().size();
}

bool PostTextMessage(HWND window, UINT message, const std::string& text) {
    if (window == nullptr) return false;
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return window_post_detail::PostOwned(window, message, copy, TextKey(), &FreeText, false, 0);
}

std::unique_ptr<char[]> TakePostedText(WPARAM wParam) {
    return std::unique_ptr<char[]>(static_cast<char*>(window_post_detail::TakeOwned(wParam, TextKey())));
}

bool PostWindowTask(HWND window, std::function<void()> task) {
    if (window == nullptr || !task) return false;
    Task* posted = new Task(std::move(task));
    Register(posted, Outstanding{true, nullptr, window, nullptr});
    if (PostMessageA(window, kWindowTaskMessage, 0, reinterpret_cast<LPARAM>(posted))) return true;
    Take(posted, true, nullptr);
    delete posted;
    return false;
}

bool RunPostedTask(LPARAM lParam) {
    Task* task = reinterpret_cast<Task*>(lParam);
    if (!Take(task, true, nullptr)) return false;
    std::unique_ptr<Task> owned(task);
    (*owned)();
    return true;
}
