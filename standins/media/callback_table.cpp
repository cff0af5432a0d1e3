#include "callback_table.h"

namespace media {

namespace {
std::atomic<media_text_callback> g_text[static_cast<int>(TextEvent::Count)];
std::atomic<media_notify_callback> g_notify[static_cast<int>(NotifyEvent::Count)];
}  // namespace

void SetCallback(TextEvent event, media_text_callback callback) {
    g_text[static_cast<int>(event)] = callback;
}

void SetCallback(NotifyEvent event, media_notify_callback callback) {
    g_notify[static_cast<int>(event)] = callback;
}

void Fire(TextEvent event, const std::string& ansiText) {
    media_text_callback callback = g_text[static_cast<int>(event)].load();
    if (callback) callback(ansiText.c_str());
}

void Fire(NotifyEvent event) {
    media_notify_callback callback = g_notify[static_cast<int>(event)].load();
    if (callback) callback();
}

}  // namespace media
