// CThreadBase: start, stop signal and release of one worker thread.
#include "frame/thread_base.h"

#include <process.h>

struct CThreadBase::StartBlock {
    CThreadBase* owner;                  // borrowed: used only while the object is not destroyed
    std::shared_ptr<SharedState> state;  // keeps the flags alive for the thread
};

CThreadBase::SharedState::~SharedState() {
    // A thread whose object was destroyed leaves its handle here; the last holder releases it.
    HANDLE handle = threadHandle.exchange(nullptr);
    if (handle) CloseHandle(handle);
}

CThreadBase::CThreadBase() : state_(std::make_shared<SharedState>()) {}

CThreadBase::~CThreadBase() {
    // Only marks the object: stopping is the owner's business, and waiting here could dead-lock
    // a thread that is itself waiting for its owner.
    state_->destroyed.store(1);
}

bool CThreadBase::IsRunning() const {
    return state_->threadHandle.load() != nullptr;
}

bool CThreadBase::StopRequested() const {
    return state_->stopRequested.load() != 0;
}

int CThreadBase::Start() {
    if (state_->threadHandle.load()) return 1;
    state_->stopRequested.store(0);

    auto* block = new StartBlock{this, state_};
    // Started suspended so that the handle is stored before the thread can reach its end and
    // look for it.
    uintptr_t started =
        _beginthreadex(nullptr, 0, &CThreadBase::ThreadBody, block, CREATE_SUSPENDED, nullptr);
    if (started == 0) {
        delete block;
        return 1;
    }
    HANDLE handle = reinterpret_cast<HANDLE>(started);
    state_->threadHandle.store(handle);
    ResumeThread(handle);
    return 0;
}

int CThreadBase::StopAndWait() {
    state_->stopRequested.store(1);
    // Taking the handle out makes this side the one that releases it.
    HANDLE handle = state_->threadHandle.exchange(nullptr);
    if (handle) {
        WaitForSingleObject(handle, INFINITE);
        CloseHandle(handle);
    }
    return 1;
}

int CThreadBase::StopNoWait() {
    state_->stopRequested.store(1);
    HANDLE handle = state_->threadHandle.exchange(nullptr);
    if (handle) {
        WaitForSingleObject(handle, 0);
        CloseHandle(handle);
    }
    return 1;
}

unsigned __stdcall CThreadBase::ThreadBody(void* startBlock) {
    std::unique_ptr<StartBlock> block(static_cast<StartBlock*>(startBlock));
    SharedState& state = *block->state;
    if (!state.destroyed.load()) block->owner->OnBegin();
    if (!state.destroyed.load()) block->owner->Run();
    if (!state.destroyed.load()) block->owner->OnEnd();
    if (!state.destroyed.load()) {
        HANDLE handle = state.threadHandle.exchange(nullptr);
        if (handle) CloseHandle(handle);
    }
    return 0;
}
