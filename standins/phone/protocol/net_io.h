// Small blocking-socket helpers shared by the simulated phone and the stand-in libraries.
// Everything binds or connects to TCP over IPv4; errors come back as return values together
// with the Winsock error code, never as exceptions.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdint>
#include <string>

namespace standin {

// Keeps Winsock started for the lifetime of the object (WSAStartup/WSACleanup are counted).
class WinsockScope {
public:
    WinsockScope();
    ~WinsockScope();
    WinsockScope(const WinsockScope&) = delete;
    WinsockScope& operator=(const WinsockScope&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

// Owns one socket; closes it when destroyed.
class SocketHandle {
public:
    SocketHandle() = default;
    explicit SocketHandle(SOCKET s) : s_(s) {}
    ~SocketHandle() { reset(); }
    SocketHandle(SocketHandle&& other) noexcept : s_(other.release()) {}
    SocketHandle& operator=(SocketHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    SocketHandle(const SocketHandle&) = delete;
    SocketHandle& operator=(const SocketHandle&) = delete;

    SOCKET get() const { return s_; }
    bool valid() const { return s_ != INVALID_SOCKET; }
    SOCKET release() {
        SOCKET s = s_;
        s_ = INVALID_SOCKET;
        return s;
    }
    void reset(SOCKET s = INVALID_SOCKET);

private:
    SOCKET s_ = INVALID_SOCKET;
};

// "host:port", "tcp://host:port" or "host" with a default port. Returns false when the text
// holds no usable port (0 or above 65535) or no host.
bool ParseHostPort(const std::string& text, std::string* host, uint16_t* port, uint16_t defaultPort = 0);

// Connects with a bounded wait. On failure returns an invalid handle and sets *error to the
// Winsock error (WSAECONNREFUSED, WSAETIMEDOUT, WSAHOST_NOT_FOUND, ...).
SocketHandle ConnectTcp(const std::string& host, uint16_t port, int timeoutMs, int* error);

// Listens on 127.0.0.1 only. port 0 picks a free port; *actualPort receives the bound port.
SocketHandle ListenLoopback(uint16_t port, uint16_t* actualPort, int* error);

// Blocking loops over send/recv; false on error or when the peer closed before `size` bytes.
bool SendAll(SOCKET s, const void* data, size_t size);
bool RecvAll(SOCKET s, void* data, size_t size);

// Turns off Nagle's algorithm: frames and control lines are small and latency matters.
void SetNoDelay(SOCKET s);

inline void PutBigEndian32(uint8_t* out, uint32_t value) {
    out[0] = static_cast<uint8_t>(value >> 24);
    out[1] = static_cast<uint8_t>(value >> 16);
    out[2] = static_cast<uint8_t>(value >> 8);
    out[3] = static_cast<uint8_t>(value);
}
inline uint32_t GetBigEndian32(const uint8_t* in) {
    return (uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) | uint32_t(in[3]);
}

}  // namespace standin
