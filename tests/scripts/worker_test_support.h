// Waiting for the script workers in tests.
#pragma once

#include <windows.h>

#include "report_window.h"
#include "scripts/base_thread.h"

namespace thread_test {

// Pumps this thread's messages until no script worker is listed any more (every job ended and
// deleted itself); false after `ms`.
inline bool WaitForWorkers(DWORD ms = 60000) {
    return PumpUntil([] { return LiveScriptThreadCount() == 0; }, ms);
}

}  // namespace thread_test
