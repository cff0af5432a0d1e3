// Usage events: each one starts the statistics program with the event code, the order number and
// the user; the window neither waits for it nor minds when it is missing.
#pragma once

#include "common/launch_params.h"

// Starts "QXWebStatistics.exe <code> <order> <user>" hidden, beside the program; nothing when
// "nOrderID" is 0.
void ReportStat(const LaunchParams& params, int code);
