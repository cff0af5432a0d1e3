// One open stream: a receiving thread reads the phone's records and keeps the newest picture;
// two drawing threads take turns decoding the newest picture and draw it into the window once
// playing (a picture older than the one on screen is dropped). Pictures that arrive while both
// are busy are skipped, so the screen never lags behind.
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
    void DrawLoop(bool repaints);
    void DrawCurrent(bool newPicture);
    bool ReceiveExact(void* data, size_t size, bool* stalled);
    void Wake();

    HWND window_ = nullptr;
    standin::SocketHandle socket_;
    std::thread receiver_;
    static constexpr int kDecoders = 2;
    std::thread drawers_[kDecoders];
    std::atomic<bool> closing_{false};

    std::mutex lock_;
    std::condition_variable wake_;
    std::shared_ptr<const std::string> pending_;  // newest undecoded picture
    uint64_t pendingSeq_ = 0;                     // its number in the stream
    bool redraw_ = false;                         // geometry changed: draw again
    bool playing_ = false;
    DrawArea area_;
    int rotation_ = 0;
    // Known after the first decoded picture.
    int videoWidth_ = 0, videoHeight_ = 0;
    ScreenRect drawn_;
    bool haveDrawn_ = false;
    std::atomic<int> framesDrawn_{0};
    std::atomic<bool> decoderFailureReported_{false};
    std::atomic<bool> announced_{false};

    // The picture on screen; drawLock_ is taken before lock_, never the other way round.
    std::mutex drawLock_;
    PictureBlitter blitter_;
    Picture current_;
    std::string currentJpeg_;
    uint64_t currentSeq_ = 0;
    bool haveDecoded_ = false;
    std::atomic<int> framesReceived_{0};
};

}  // namespace player
