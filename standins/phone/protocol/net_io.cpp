/*
 * Wraps Winsock for blocking IPv4 TCP: a scope pairing startup with cleanup, an owning socket
 * handle and host:port parsing. It also provides a connect with a bounded wait, a loopback
 * listener and loops that move whole buffers. ConnectTcp and ListenLoopback hold sockets in
 * SocketHandle, so every early return closes the socket made so far.
 */
#include "net_io.h"

#include <cstdlib>

namespace standin {

WinsockScope::WinsockScope() {
    WSADATA data;
    // ok_ records success so the destructor calls WSACleanup only after a successful WSAStartup.
    ok_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

WinsockScope::~WinsockScope() {
    if (ok_) WSACleanup();
}

// The old socket is closed before the new one is taken; move assignment and the destructor both go
// through here.
void SocketHandle::reset(SOCKET s) {
    if (s_ != INVALID_SOCKET) closesocket(s_);
    s_ = s;
}

bool ParseHostPort(const std::string& text, std::string* host, uint16_t* port, uint16_t defaultPort) {
    std::string rest = text;
    const std::string scheme = "tcp://";
    if (rest.compare(0, scheme.size(), scheme) == 0) rest = rest.substr(scheme.size());
    while (!rest.empty() && (rest.back() == '/' || rest.back() == ' ')) rest.pop_back();
    size_t colon = rest.rfind(':');
    long value = defaultPort;
    if (colon != std::string::npos) {
        const std::string digits = rest.substr(colon + 1);
        if (digits.empty() || digits.size() > 5) return false;
        for (char c : digits)
            if (c < '0' || c > '9') return false;
        value = std::strtol(digits.c_str(), nullptr, 10);
        rest = rest.substr(0, colon);
    }
    if (rest.empty() || value <= 0 || value > 65535) return false;
    *host = rest;
    *port = static_cast<uint16_t>(value);
    return true;
}

SocketHandle ConnectTcp(const std::string& host, uint16_t port, int timeoutMs, int* error) {
    *error = 0;
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    // Only the first IPv4 result is tried.
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        *error = WSAHOST_NOT_FOUND;
        return SocketHandle();
    }
    SocketHandle s(socket(found->ai_family, found->ai_socktype, found->ai_protocol));
    if (!s.valid()) {
        *error = WSAGetLastError();
        freeaddrinfo(found);
        return SocketHandle();
    }
    // Non-blocking connect so that an unreachable host costs at most timeoutMs.
    u_long nonBlocking = 1;
    ioctlsocket(s.get(), FIONBIO, &nonBlocking);
    int rc = connect(s.get(), found->ai_addr, static_cast<int>(found->ai_addrlen));
    freeaddrinfo(found);
    if (rc != 0) {
        int err = WSAGetLastError();
        if (err != WSAEWOULDBLOCK) {
            *error = err;
            return SocketHandle();
        }
        fd_set writable, failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s.get(), &writable);
        FD_SET(s.get(), &failed);
        // For timeoutMs 2500 the wait is 2 s plus 500000 µs.
        timeval wait = {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        // Winsock reports a completed connect in the writable set and a failed one in the except
        // set.
        rc = select(0, nullptr, &writable, &failed, &wait);
        if (rc == 0) {
            *error = WSAETIMEDOUT;
            return SocketHandle();
        }
        int soError = 0;
        int len = sizeof(soError);
        getsockopt(s.get(), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&soError), &len);
        // A select error, or a failure with no SO_ERROR code, is reported as WSAECONNREFUSED.
        if (rc < 0 || FD_ISSET(s.get(), &failed) || soError != 0) {
            *error = soError ? soError : WSAECONNREFUSED;
            return SocketHandle();
        }
    }
    // The socket goes back to blocking because later I/O uses the blocking send/recv loops.
    u_long blocking = 0;
    ioctlsocket(s.get(), FIONBIO, &blocking);
    SetNoDelay(s.get());
    return s;
}

SocketHandle ListenLoopback(uint16_t port, uint16_t* actualPort, int* error) {
    *error = 0;
    SocketHandle s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!s.valid()) {
        *error = WSAGetLastError();
        return SocketHandle();
    }
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Exclusive use: a second phone on the same port must fail instead of sharing it.
    BOOL exclusive = TRUE;
    setsockopt(s.get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof(exclusive));
    // The backlog allows 8 pending connections.
    if (bind(s.get(), reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(s.get(), 8) != 0) {
        *error = WSAGetLastError();
        return SocketHandle();
    }
    sockaddr_in bound = {};
    int len = sizeof(bound);
    // With port 0 the system chooses the port, and getsockname reads it back.
    getsockname(s.get(), reinterpret_cast<sockaddr*>(&bound), &len);
    *actualPort = ntohs(bound.sin_port);
    return s;
}

bool SendAll(SOCKET s, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // Each call moves at most 1 MiB because send and recv take an int length. A size of zero
        // returns true without any call.
        int chunk = size > 1 << 20 ? 1 << 20 : static_cast<int>(size);
        int n = send(s, p, chunk, 0);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool RecvAll(SOCKET s, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        int chunk = size > 1 << 20 ? 1 << 20 : static_cast<int>(size);
        int n = recv(s, p, chunk, 0);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void SetNoDelay(SOCKET s) {
    BOOL on = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof(on));
}

}  // namespace standin
