/*
 * Backs IRecodeClock with the system's clocks: the tick count comes straight from GetTickCount,
 * wall seconds from the FILETIME system time, and local time from GetLocalTime.
 */
#include "recording/recode_clock.h"

namespace {

// FILETIME counts 100 ns steps since 1601-01-01; this many of them lie before 1970-01-01.
constexpr int64_t kFiletimeAt1970 = 116444736000000000LL;
constexpr int64_t kFiletimeStepsPerSecond = 10000000LL;

class CSystemRecodeClock final : public IRecodeClock {
public:
    uint32_t TickCount() override { return static_cast<uint32_t>(GetTickCount()); }

    int64_t WallSeconds() override {
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        // The two 32-bit halves form the 64-bit count of 100 ns steps; subtracting the 1970 offset
        // and dividing by ten million gives Unix seconds, truncated.
        const int64_t steps =
            (static_cast<int64_t>(now.dwHighDateTime) << 32) | static_cast<int64_t>(now.dwLowDateTime);
        return (steps - kFiletimeAt1970) / kFiletimeStepsPerSecond;
    }

    SYSTEMTIME LocalTime() override {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        return now;
    }
};

}  // namespace

std::unique_ptr<IRecodeClock> MakeSystemRecodeClock() {
    return std::make_unique<CSystemRecodeClock>();
}
