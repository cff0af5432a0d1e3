// COutputPipe: the pipe that carries a child's console output to the caller (inside utilvex only).
//
// The reading end is overlapped, so one thread can wait for data, for the child's end and for a
// deadline at once: the child never blocks on a full pipe and a grandchild that keeps the
// writing end open cannot hold the caller past its limit.
#pragma once

#include <windows.h>

#include <string>

#include "frame/file_io.h"

class COutputText;

class COutputPipe {
public:
    COutputPipe();
    ~COutputPipe();
    COutputPipe(const COutputPipe&) = delete;
    COutputPipe& operator=(const COutputPipe&) = delete;

    // Creates both ends; the writing end can be inherited. False when the pipe cannot be made.
    bool Create();
    HANDLE WriteEnd() const { return write_.Get(); }
    // Closes this process's copy of the writing end (after the child got its own).
    void CloseWriteEnd();

    // Reads into `text` until every writer closed the pipe or until `deadline` (GetTickCount64
    // value; 0 = none). `process` is watched meanwhile: when it ends, `processEnded` is set and
    // reading goes on until the end of the data or the deadline. What is still in the pipe at
    // the deadline is taken as well. False when the text found no memory.
    bool ReadAll(HANDLE process, ULONGLONG deadline, COutputText& text, bool& processEnded);

private:
    // Appends what is waiting in the pipe without blocking.
    bool Drain(std::string& chunk, COutputText& text);

    utilvex::ScopedHandle read_;
    utilvex::ScopedHandle write_;
    utilvex::ScopedHandle readEvent_;
};
