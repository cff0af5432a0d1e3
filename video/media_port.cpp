#include "video/media_port.h"

#include <mutex>

namespace media_port {
namespace {

std::recursive_mutex g_lock;       // recursive: a call through the port may lead to another one
IMediaWindow* g_window = nullptr;  // borrowed; guarded by g_lock

}  // namespace

void Attach(IMediaWindow* window) {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    g_window = window;
}

void Detach(IMediaWindow* window) {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (g_window == window) g_window = nullptr;
}

bool With(const std::function<void(IMediaWindow& window)>& use) {
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (g_window == nullptr) return false;
    use(*g_window);
    return true;
}

}  // namespace media_port
