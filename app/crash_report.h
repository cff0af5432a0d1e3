// Installing the crash-report library's handler, first thing at start-up. The library is
// optional: a program folder without it starts all the same.
#pragma once

// Loads the crash-report library from the program's folder and calls its InitializeBExecption
// with six empty texts. False when the library or the function is missing.
bool InstallCrashReport();
