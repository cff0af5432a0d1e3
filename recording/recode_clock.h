// The clocks the recording store reads: the tick count for sleep durations, the wall clock for
// recording lengths and the local time for file names. Behind an interface so that tests can
// drive time without waiting.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

class IRecodeClock {
public:
    virtual ~IRecodeClock() = default;
    // Milliseconds since boot; wraps after about 49.7 days (differences are taken modulo 2^32).
    virtual uint32_t TickCount() = 0;
    // Seconds since 1970-01-01 UTC.
    virtual int64_t WallSeconds() = 0;
    // The local date and time now, as shown to the user.
    virtual SYSTEMTIME LocalTime() = 0;
};

// The system's clocks: GetTickCount, the system time and GetLocalTime.
std::unique_ptr<IRecodeClock> MakeSystemRecodeClock();
