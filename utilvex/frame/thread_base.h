// CThreadBase: a worker thread with a polled stop flag (inside utilvex only).
//
// Derived classes implement Run() and poll StopRequested(). Start() runs OnBegin, Run and OnEnd
// on a new thread; StopAndWait() signals and waits without limit; StopNoWait() signals and lets
// the thread go. The thread handle is released exactly once, by whichever side takes it first.
//
// Lifetime: the flags and the handle live in a small block shared by the object and its thread,
// so a thread that outlives its object never touches freed memory. The destructor only marks the
// object destroyed (the thread then skips its remaining steps); it neither stops nor waits, so a
// derived class must stop its thread before it is destroyed if Run() uses its members.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>

class CThreadBase {
public:
    CThreadBase();
    virtual ~CThreadBase();
    CThreadBase(const CThreadBase&) = delete;
    CThreadBase& operator=(const CThreadBase&) = delete;

    // 0 when a thread was started; 1 when one is already held or none could be created.
    virtual int Start();
    // Signals the stop, waits for the thread to end and releases it; 1.
    virtual int StopAndWait();
    // Signals the stop and releases the thread without waiting; 1.
    virtual int StopNoWait();

    // True while a thread is held (started and neither ended nor released).
    bool IsRunning() const;

protected:
    virtual void OnBegin() {}
    virtual void Run() = 0;
    virtual void OnEnd() {}

    // The work function polls this and returns soon after it turns true.
    bool StopRequested() const;

private:
    struct SharedState {
        std::atomic<int> stopRequested{0};
        std::atomic<int> destroyed{0};
        std::atomic<HANDLE> threadHandle{nullptr};
        ~SharedState();
    };
    struct StartBlock;
    static unsigned __stdcall ThreadBody(void* startBlock);

    std::shared_ptr<SharedState> state_;  // owned jointly with the running thread
};
