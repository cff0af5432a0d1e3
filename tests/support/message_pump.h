// Running this thread's window messages in tests, with the toolkit's keyboard pre-translation as
// the program's own loop does it.
#pragma once

#include <windows.h>

namespace test_support {

// Runs this thread's messages for `ms` milliseconds.
void Pump(DWORD ms);

// Pumps until the condition holds or `ms` passed; returns the condition.
template <class F>
bool PumpUntil(F condition, DWORD ms) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > ms) return false;
        Pump(10);
    }
    return true;
}

}  // namespace test_support
