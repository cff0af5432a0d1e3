// The phone's video port: accepts players on 127.0.0.1, reads each one's first message, then
// streams the screen as JPEG frames at a fixed rate. The screen is redrawn and re-encoded only
// when it changed (state version, the clock's minute); otherwise the last encoded frame is sent
// again, as a real encoder sends repeated frames of a still screen.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "phone_state.h"
#include "protocol/net_io.h"

namespace phone {

class VideoServer {
public:
    VideoServer(PhoneState& state, int fps, int jpegQuality);  // state: borrowed, outlives this
    ~VideoServer();
    VideoServer(const VideoServer&) = delete;
    VideoServer& operator=(const VideoServer&) = delete;

    bool Start(uint16_t port, uint16_t* actualPort, int* error);
    void Stop();

    // Test controls.
    void DropClients();  // close every connection without notice
    void EndStream();    // send the end-of-stream record, then close
    void SendFault(int32_t code, int32_t category);
    void SetPaused(bool paused);  // stop sending frames, keep connections

    int clientCount() const;
    uint64_t framesSent() const { return framesSent_.load(); }
    uint64_t framesEncoded() const { return framesEncoded_.load(); }
    std::vector<std::string> firstMessages() const;
    std::string lastFrame() const;  // JPEG bytes of the newest frame

private:
    struct Client;
    void AcceptLoop();
    void ProduceLoop();
    void ServeClient(std::shared_ptr<Client> client);
    void QueueForAll(const std::string& record, bool closeAfter);

    PhoneState& state_;
    const int fps_;
    const int quality_;
    standin::SocketHandle listener_;
    std::thread acceptThread_;
    std::thread produceThread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> paused_{false};

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::list<std::shared_ptr<Client>> clients_;
    int running_ = 0;                           // client threads still running
    std::shared_ptr<const std::string> frame_;  // the newest encoded frame (JPEG record)
    std::string frameJpeg_;
    uint64_t frameSeq_ = 0;
    std::vector<std::string> firstMessages_;
    std::atomic<uint64_t> framesSent_{0};
    std::atomic<uint64_t> framesEncoded_{0};
};

}  // namespace phone
