// The process-wide quit signal: raised once when the program begins to end, so that worker loops
// and the log stop taking new work.
#pragma once

#include <windows.h>

#include <atomic>

class QuitSignal {
public:
    // Creates the process-wide signal; a second call while it exists does nothing.
    static void Create();
    // Closes the event; afterwards IsRaised() is false again and Raise() does nothing.
    static void Destroy();
    // running ← 0, quitting ← 1, then the event is set. Harmless when the signal does not exist.
    static void Raise();

    static bool IsRaised();   // quitting is set
    static bool IsRunning();  // running is set and quitting is not (true before Create)
    // The manual-reset event, or nullptr when the signal does not exist. Borrowed.
    static HANDLE Event();

private:
    QuitSignal() = default;
};
