// Process-wide pacing of the tool column: the preview switch and refresh each restart the video
// through the parent client, so they share one rate limit; and the "reset selection" request
// that lets an option the program refused snap back to the window's model at the option's next
// selection change.
#pragma once

#include <cstdint>
#include <functional>

namespace tool_pacing {

// Shortest time between two accepted rate-limited actions.
constexpr uint32_t kMinGapMs = 3000;

// The clock of the rate limit: milliseconds, wrapping like the system tick count. Tests set
// their own; an empty function restores the system tick count.
void SetTickSource(std::function<uint32_t()> source);

// Asks for a rate-limited action now. True (and the action counts as the last one) when at
// least kMinGapMs passed since the last accepted one; false when it comes too soon. The first
// action is measured against 0, as the process's clock started then.
bool TryRateLimitedAction();
// Forgets the last accepted action (as at process start). For tests.
void ResetRateLimit();

// Requests that the next selection change of any option restores the switches from the model.
void RequestSelectionReset();
// True once after RequestSelectionReset (the request is consumed).
bool TakeSelectionReset();

}  // namespace tool_pacing
