// The phone's file store for pulls: a file taken from the phone is offered at an HTTP address on
// 127.0.0.1 (GET only, HTTP/1.0, one request per connection), as object storage would offer it.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "protocol/net_io.h"

namespace phone {

class FileServer {
public:
    FileServer() = default;
    ~FileServer();
    FileServer(const FileServer&) = delete;
    FileServer& operator=(const FileServer&) = delete;

    bool Start(uint16_t port, uint16_t* actualPort, int* error);
    void Stop();
    // Offers `bytes`; returns the address ("http://127.0.0.1:PORT/pull/N/NAME").
    std::string Offer(const std::string& name, const std::string& bytes);

private:
    void AcceptLoop();
    void Serve(SOCKET s);

    standin::SocketHandle listener_;
    uint16_t port_ = 0;
    std::thread acceptThread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> running_{0};
    std::mutex lock_;
    std::map<std::string, std::string> files_;  // path -> bytes
    unsigned next_ = 1;
};

}  // namespace phone
