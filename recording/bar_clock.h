// The clock text of the recording bar.
#pragma once

#include <cstdint>
#include <string>

// "hh:mm:ss" of a number of seconds; the hour field wraps after 24 hours. Negative values
// show as 00:00:00.
std::string FormatBarClock(int64_t seconds);
