/*
 * Keeps the rate limit and the selection-reset flag in process-wide atomics. Only the clock
 * function sits behind a mutex, so a test can swap it while another thread reads the time.
 */
#include "screen/tool_pacing.h"

#include <windows.h>

#include <atomic>
#include <mutex>

namespace tool_pacing {
namespace {

std::mutex g_clockLock;
std::function<uint32_t()> g_tickSource;  // guarded by g_clockLock; empty: GetTickCount
std::atomic<uint32_t> g_lastAction{0};
std::atomic<bool> g_resetSelection{false};

uint32_t Now() {
    std::lock_guard<std::mutex> guard(g_clockLock);
    // With no source set, the time is GetTickCount's milliseconds since system start, which wrap
    // after about 49.7 days.
    return g_tickSource ? g_tickSource() : static_cast<uint32_t>(GetTickCount());
}

}  // namespace

void SetTickSource(std::function<uint32_t()> source) {
    std::lock_guard<std::mutex> guard(g_clockLock);
    g_tickSource = std::move(source);
}

bool TryRateLimitedAction() {
    const uint32_t now = Now();
    // Unsigned difference: correct across the wrap of the tick count.
    if (now - g_lastAction.load() < kMinGapMs) return false;
    g_lastAction = now;
    return true;
}

void ResetRateLimit() {
    g_lastAction = 0;
}

void RequestSelectionReset() {
    g_resetSelection = true;
}

bool TakeSelectionReset() {
    // The exchange reads and clears the flag in one step, so of two callers only one sees true.
    return g_resetSelection.exchange(false);
}

}  // namespace tool_pacing
