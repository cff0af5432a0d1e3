// The object store beside the phone, over HTTP/1.0 on 127.0.0.1 (one request per connection):
//   GET  /pull/N/NAME        a file taken from the phone (pull), offered by Offer
//   PUT  /obs/DIGEST/NAME    stores the body as an object (the object-storage library's upload);
//                            answers 201 with the object's address
//   GET  /obs/DIGEST/NAME    an object's bytes
//   GET  /obs-find/DIGEST    200 with the address of an object of that content digest, else 404
// DIGEST is the uploader's MD5 of the content in lower-case hexadecimal; the store keeps it as the
// key it was given. Addresses look like "http://127.0.0.1:PORT/obs/DIGEST/NAME".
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
    uint16_t port() const { return port_; }
    // Objects held and uploads taken since the start.
    size_t objectCount();
    size_t uploadCount();

private:
    void AcceptLoop();
    void Serve(SOCKET s);

    standin::SocketHandle listener_;
    uint16_t port_ = 0;
    std::thread acceptThread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> running_{0};
    std::mutex lock_;
    void Answer(const std::string& method, const std::string& path, const std::string& body,
                std::string* status, std::string* answer);

    std::map<std::string, std::string> files_;    // pull path -> bytes
    std::map<std::string, std::string> objects_;  // object path -> bytes
    std::map<std::string, std::string> digests_;  // digest -> object path
    size_t uploads_ = 0;
    unsigned next_ = 1;
};

}  // namespace phone
