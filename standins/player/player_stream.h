// One open stream: a receiving thread reads the phone's records and keeps the newest picture;
// a drawing thread decodes the newest picture and draws it into the window once playing.
// Pictures that arrive while one is being decoded are skipped, so the screen never lags behind.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "picture_blit.h"
#include "protocol/net_io.h"

namespace player {

class PlayerStream {
public:
    PlayerStream() = default;
    ~PlayerStream();
    PlayerStream(const PlayerStream&) = delete;
    PlayerStream& operator=(const PlayerStream&) = delete;

    // Connects, sends the first message and starts the threads. False when unreachable.
    bool Open(const std::string& host, HWND window, const std::string& firstMessage, int* socketOut);
    void Play();
    void SetRect(int x, int y, int width, int height, bool rotated);
    void SetRotation(int rotation);
    bool GetParam(int id, void* value);
    // Stops both threads and closes the connection; waits for them.
    void Close();

private:
    void ReceiveLoop();
    void DrawLoop();
    bool ReceiveExact(void* data, size_t size, bool* stalled);
    void Wake();

    HWND window_ = nullptr;
    standin::SocketHandle socket_;
    std::thread receiver_;
    std::thread drawer_;
    std::atomic<bool> closing_{false};

    std::mutex lock_;
    std::condition_variable wake_;
    std::shared_ptr<const std::string> pending_;  // newest undecoded picture
    bool redraw_ = false;                          // geometry changed: draw again
    bool playing_ = false;
    DrawArea area_;
    int rotation_ = 0;
    // Known after the first decoded picture.
    int videoWidth_ = 0, videoHeight_ = 0;
    ScreenRect drawn_;
    bool haveDrawn_ = false;
    std::atomic<int> framesDrawn_{0};
    std::atomic<int> framesReceived_{0};
};

}  // namespace player
