// CIdleWatch: a thread that asks the user whether they are still there once the phone has had no
// input for five minutes, and cuts the video when they do not answer.
#pragma once

#include <windows.h>

#include <atomic>

#include "common/handle.h"

class CScreenDlg;

class CIdleWatch {
public:
    explicit CIdleWatch(CScreenDlg& screen);
    // Ends the thread (closing its prompt if one is open) and waits for it.
    ~CIdleWatch();
    CIdleWatch(const CIdleWatch&) = delete;
    CIdleWatch& operator=(const CIdleWatch&) = delete;

    bool Start();

    // Minutes without input after which the prompt comes: more than this many whole minutes.
    static constexpr int kIdleMinutes = 4;
    static constexpr int kPromptCountdownSeconds = 10;

private:
    void Run();
    bool SurfaceLive() const;
    void CloseOpenPrompt();

    CScreenDlg& screen_;
    HWND owner_;
    CHandle thread_;
    DWORD threadId_ = 0;
    CHandle stop_;  // manual-reset event: the watch ends
    std::atomic<bool> stopping_{false};
};
