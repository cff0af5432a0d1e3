// The clock and the summary figures the benchmark programs share.
#pragma once

#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace bench {

// Seconds on the performance counter; the origin is arbitrary, only differences count.
inline double NowSeconds() {
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency;
}

inline double NowMilliseconds() { return NowSeconds() * 1000.0; }

// The value at fraction `p` (0 the smallest, 1 the largest) of the sorted values; 0 for none.
inline double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(p * values.size()))];
}

// The middle value (the upper of the two middle ones for an even count); 0 for none.
inline double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

}  // namespace bench
