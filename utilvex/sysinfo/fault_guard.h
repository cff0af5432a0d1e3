// RunGuarded: runs a piece of code and survives a processor fault inside it (inside utilvex
// only), for calls into drivers that may crash on odd machines.
//
// The compilers the library is built with do not all offer structured exception blocks, so a
// vectored handler catches the fault on the guarded thread and resumes at the point saved before
// the call. The guarded code must hold no locks or resources that a jump out would leak.
#pragma once

// Runs `body(argument)`; false when it raised an access violation, an illegal or privileged
// instruction, a division by zero or a stack overflow (it was then abandoned at that point).
bool RunGuarded(void (*body)(void*), void* argument);
