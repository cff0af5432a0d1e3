// The one way the program starts a thread of its own. Every thread of the program (the outbound
// queue's worker, the base::CThread loops, the one-shot threads of commands, the idle watch, the
// shake and the preview requests) is started here.
#pragma once

#include <windows.h>

#include <functional>

#include "common/handle.h"

struct ThreadOptions {
    unsigned stackReserve = 0;  // bytes of stack reserved; 0: the system's default
    bool suspended = false;     // created suspended; ResumeThread starts it
};

// Starts a thread that runs `body`; what `body` returns is the thread's exit code. `body` is
// moved to the new thread and destroyed there once it returned. Returns the thread's handle
// (closing it does not stop the thread) and, when `threadId` is given, its id; an empty handle
// when the thread could not be created (`body` then never runs).
CHandle StartThread(std::function<unsigned()> body, const ThreadOptions& options = ThreadOptions(),
                    DWORD* threadId = nullptr);

// A one-shot thread nobody waits for: `body` runs on it and the handle is closed at once. False
// when the thread could not be created (`body` then never runs).
bool StartDetachedThread(std::function<void()> body);
