#include "common/window_post.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

using Task = std::function<void()>;

enum class Kind { Text, Task };

// What this process posted and the window has not taken yet, and what each value is: a text
// posted with one message number must never be taken as a task, nor the reverse.
std::mutex g_lock;
std::unordered_map<const void*, Kind>& Outstanding() {
    static std::unordered_map<const void*, Kind> values;
    return values;
}

void Register(const void* value, Kind kind) {
    std::lock_guard<std::mutex> guard(g_lock);
    Outstanding()[value] = kind;
}

// True when the value was posted by this process as `kind` and not taken yet; it is taken now.
bool Take(const void* value, Kind kind) {
    std::lock_guard<std::mutex> guard(g_lock);
    auto found = Outstanding().find(value);
    if (value == nullptr || found == Outstanding().end() || found->second != kind) return false;
    Outstanding().erase(found);
    return true;
}

}  // namespace

bool PostTextMessage(HWND window, UINT message, const std::string& text) {
    if (window == nullptr) return false;
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    Register(copy, Kind::Text);
    if (PostMessageA(window, message, reinterpret_cast<WPARAM>(copy), 0)) return true;
    Take(copy, Kind::Text);
    delete[] copy;
    return false;
}

std::unique_ptr<char[]> TakePostedText(WPARAM wParam) {
    char* text = reinterpret_cast<char*>(wParam);
    if (!Take(text, Kind::Text)) return nullptr;
    return std::unique_ptr<char[]>(text);
}

bool PostWindowTask(HWND window, std::function<void()> task) {
    if (window == nullptr || !task) return false;
    Task* posted = new Task(std::move(task));
    Register(posted, Kind::Task);
    if (PostMessageA(window, kWindowTaskMessage, 0, reinterpret_cast<LPARAM>(posted))) return true;
    Take(posted, Kind::Task);
    delete posted;
    return false;
}

bool RunPostedTask(LPARAM lParam) {
    Task* task = reinterpret_cast<Task*>(lParam);
    if (!Take(task, Kind::Task)) return false;
    std::unique_ptr<Task> owned(task);
    (*owned)();
    return true;
}
