/*
 * Runs a std::function on a new CRT thread: StartThread moves the body to the heap and hands the
 * raw pointer to _beginthreadex, and ThreadMain on the new thread takes it back into a unique_ptr,
 * runs it and destroys it. Ownership passes to the thread only once creation succeeded.
 */
#include "common/thread_start.h"

#include <process.h>

#include <memory>

namespace {

unsigned __stdcall ThreadMain(void* parameter) {
    std::unique_ptr<std::function<unsigned()>> body(static_cast<std::function<unsigned()>*>(parameter));
    return (*body)();
}

}  // namespace

CHandle StartThread(std::function<unsigned()> body, const ThreadOptions& options, DWORD* threadId) {
    auto owned = std::make_unique<std::function<unsigned()>>(std::move(body));
    unsigned flags = 0;
    if (options.suspended) flags |= CREATE_SUSPENDED;
    // With this flag the size given is reserved rather than committed.
    if (options.stackReserve != 0) flags |= STACK_SIZE_PARAM_IS_A_RESERVATION;
    unsigned id = 0;
    const uintptr_t handle =
        _beginthreadex(nullptr, options.stackReserve, &ThreadMain, owned.get(), flags, &id);
    if (handle == 0) return CHandle();  // `owned` still holds the body: it is destroyed unrun
    owned.release();                    // the thread owns it now
    if (threadId != nullptr) *threadId = id;
    return CHandle(reinterpret_cast<HANDLE>(handle));
}

bool StartDetachedThread(std::function<void()> body) {
    return StartThread([body = std::move(body)]() -> unsigned {
               body();
               return 0;
           })
        .IsOpen();
}
