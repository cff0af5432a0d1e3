// Starting the shell console program beside the screen window and finding its window.
#pragma once

#include <windows.h>

#include <string>

struct ConsoleSearch {
    int attempts = 50;            // searches for the console's window, at most
    DWORD intervalMs = 100;       // sleep before each search
    int* searchesMade = nullptr;  // when given: how many searches ran
};

// Starts "Kestrix.exe <screen window handle in decimal>|<device name>" shown normally, then
// searches up to `attempts` times, each after sleeping `intervalMs`, for the dialog window (class
// "#32770") titled with the device name (ANSI), and stops at the first search that finds it.
// Returns the console's window, or nullptr when the program did not start or its window was not
// found. Blocks the calling thread until the console is found, at most attempts × intervalMs.
HWND StartShellConsole(HWND screenWindow, const std::string& deviceName,
                       const ConsoleSearch& search = ConsoleSearch());
