// The program from start-up to shutdown; the entry function only calls this.
#pragma once

#include <windows.h>

// Runs the program for the command line of the process. Returns the exit code: 0 in every case.
int RunProgram(HINSTANCE instance);
