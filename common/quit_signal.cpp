#include "common/quit_signal.h"

namespace {

// The flags are single bytes read without a lock by worker loops; atomics keep that well defined.
std::atomic<unsigned char> g_quitting{0};
std::atomic<unsigned char> g_running{1};
std::atomic<HANDLE> g_event{nullptr};

}  // namespace

void QuitSignal::Create() {
    if (g_event.load() != nullptr) return;
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (event == nullptr) return;
    HANDLE expected = nullptr;
    if (!g_event.compare_exchange_strong(expected, event)) {
        CloseHandle(event);  // another thread created it first
        return;
    }
    g_quitting = 0;
    g_running = 1;
}

void QuitSignal::Destroy() {
    HANDLE event = g_event.exchange(nullptr);
    if (event != nullptr) CloseHandle(event);
    g_quitting = 0;
    g_running = 1;
}

void QuitSignal::Raise() {
    HANDLE event = g_event.load();
    if (event == nullptr) return;
    g_running = 0;
    g_quitting = 1;
    SetEvent(event);
}

bool QuitSignal::IsRaised() {
    return g_quitting.load() != 0;
}

bool QuitSignal::IsRunning() {
    return g_quitting.load() == 0 && g_running.load() != 0;
}

HANDLE QuitSignal::Event() {
    return g_event.load();
}
