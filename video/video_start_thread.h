// CStartVedioThread: opens the phone's video stream for a surface on a one-shot thread, because
// connecting may take seconds and the window must not wait for it.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>

#include "common/thread.h"

class CVedioUI;

// What a surface and its start thread share. The surface detaches itself (surface = nullptr)
// when it is destroyed first; the thread then closes what it opened and goes quietly.
struct StartVideoLink {
    std::mutex lock;
    CVedioUI* surface = nullptr;  // borrowed; nullptr once the surface is gone
    bool running = false;         // a start thread exists for this surface
};

// When the start ended, the thread hands the surface's child window a task (common/window_post.h)
// that tells the surface whether the stream plays.

class CStartVedioThread : public base::IThreadEvent {
public:
    // Starts the thread for the link's surface, drawing into `child`. The object deletes itself
    // when the thread ends. False (nothing started, link left as it was) when the thread cannot
    // be created.
    static bool Start(std::shared_ptr<StartVideoLink> link, HWND child, const std::string& host,
                      const std::string& firstMsg);

    CStartVedioThread(const CStartVedioThread&) = delete;
    CStartVedioThread& operator=(const CStartVedioThread&) = delete;

private:
    CStartVedioThread(std::shared_ptr<StartVideoLink> link, HWND child, const std::string& host,
                      const std::string& firstMsg);
    ~CStartVedioThread() override = default;

    int OnThreadStart() override { return 0; }
    int OnThreadEvent() override;
    int OnThreadTimeout() override;
    int OnThreadEnd() override;
    void OpenStream();

    std::shared_ptr<StartVideoLink> link_;
    const HWND child_;  // the surface's child window (owned by the surface)
    const std::string host_;
    const std::string firstMsg_;
    bool opened_ = false;
    bool ran_ = false;
    std::unique_ptr<base::CThread> thread_;  // owned; destroyed on its own thread at the end
};
