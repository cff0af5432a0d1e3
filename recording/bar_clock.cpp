/*
 * Formats seconds as hh:mm:ss with negatives as zero; 90061 s shows as 01:01:01, because the hour
 * wraps at 24.
 */
#include "recording/bar_clock.h"

#include <cstdio>

std::string FormatBarClock(int64_t seconds) {
    if (seconds < 0) seconds = 0;
    char text[16];
    std::snprintf(text, sizeof(text), "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return text;
}
