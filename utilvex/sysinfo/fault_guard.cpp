/*
 * Runs a callback so that a processor fault inside it returns false instead of ending the process.
 * Each call installs a first-in-line vectored handler and points a thread-local slot at a guard on
 * its own stack. On a listed fault, the handler rewrites the thread's context to the one captured
 * just before the call, so execution resumes after the capture with the guard marked. The slot is
 * allocated once per process, and nested calls put the outer guard back on the way out.
 */
#include "sysinfo/fault_guard.h"

#include <windows.h>

// The saved context must belong to this very frame.
#if defined(_MSC_VER)
#define NOINLINE_GUARD __declspec(noinline)
#else
#define NOINLINE_GUARD __attribute__((noinline))
#endif

namespace {

struct Guard {
    CONTEXT resume;
    volatile LONG faulted;
};

DWORD guardSlot = TLS_OUT_OF_INDEXES;
INIT_ONCE slotOnce = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK AllocateSlot(PINIT_ONCE, PVOID, PVOID*) {
    guardSlot = TlsAlloc();
    return guardSlot != TLS_OUT_OF_INDEXES;
}

bool IsFault(DWORD code) {
    return code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_ILLEGAL_INSTRUCTION ||
           code == EXCEPTION_PRIV_INSTRUCTION || code == EXCEPTION_INT_DIVIDE_BY_ZERO ||
           code == EXCEPTION_STACK_OVERFLOW || code == EXCEPTION_IN_PAGE_ERROR;
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* exception) {
    if (guardSlot == TLS_OUT_OF_INDEXES) return EXCEPTION_CONTINUE_SEARCH;
    auto* guard = static_cast<Guard*>(TlsGetValue(guardSlot));
    if (!guard || !IsFault(exception->ExceptionRecord->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
    // The slot is cleared first, so a second fault before the guard is restored passes on to other
    // handlers.
    TlsSetValue(guardSlot, nullptr);
    guard->faulted = 1;
    *exception->ContextRecord = guard->resume;  // back to just after the context was saved
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

NOINLINE_GUARD bool RunGuarded(void (*body)(void*), void* argument) {
    // Without a slot the body still runs, unguarded, and counts as success.
    if (!InitOnceExecuteOnce(&slotOnce, AllocateSlot, nullptr, nullptr)) {
        body(argument);
        return true;
    }
    Guard guard = {};
    PVOID handler = AddVectoredExceptionHandler(1, OnException);
    void* outer = TlsGetValue(guardSlot);
    TlsSetValue(guardSlot, &guard);
    RtlCaptureContext(&guard.resume);
    // Reached twice after a fault: once on the way in, once when the handler resumes here.
    if (!guard.faulted) body(argument);
    TlsSetValue(guardSlot, outer);
    if (handler) RemoveVectoredExceptionHandler(handler);
    return guard.faulted == 0;
}
