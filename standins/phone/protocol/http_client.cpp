/*
 * Sends one HTTP/1.0 request per connection and reads the whole answer. HttpRequest checks the
 * address with SplitHttpUrl and connects through ConnectTcp. It writes the head, then the body in
 * 64 KiB pieces so progress can be reported and cancellation checked between them. It then reads
 * until the server closes.
 */
#include "http_client.h"

#include <cstdlib>

#include "net_io.h"

namespace standin {

namespace {
constexpr size_t kPiece = 64 * 1024;
}

bool SplitHttpUrl(const std::string& url, std::string* host, uint16_t* port, std::string* path) {
    const std::string scheme = "http://";
    if (url.compare(0, scheme.size(), scheme) != 0) return false;
    const size_t slash = url.find('/', scheme.size());
    const std::string authority =
        url.substr(scheme.size(), slash == std::string::npos ? std::string::npos : slash - scheme.size());
    *path = slash == std::string::npos ? "/" : url.substr(slash);
    return ParseHostPort(authority, host, port, 80);
}

HttpAnswer HttpRequest(const std::string& method, const std::string& url, const std::string& body,
                       const std::function<void(size_t, size_t)>& sent, const std::atomic<bool>* cancel,
                       int timeoutMs) {
    HttpAnswer answer;
    std::string host, path;
    uint16_t port = 0;
    if (!SplitHttpUrl(url, &host, &port, &path)) {
        answer.error = "not an http address";
        return answer;
    }
    int error = 0;
    SocketHandle s = ConnectTcp(host, port, timeoutMs, &error);
    if (!s.valid()) {
        answer.error = "cannot connect, error " + std::to_string(error);
        return answer;
    }
    DWORD timeout = static_cast<DWORD>(timeoutMs);
    setsockopt(s.get(), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    const std::string head = method + " " + path + " HTTP/1.0\r\nHost: " + host +
                             "\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\nConnection: close\r\n\r\n";
    if (!SendAll(s.get(), head.data(), head.size())) {
        answer.error = "send failed";
        return answer;
    }
    // Cancellation and progress happen only here, between pieces. An empty body sends nothing and
    // never calls `sent`.
    for (size_t done = 0; done < body.size();) {
        if (cancel && *cancel) {
            answer.error = "cancelled";
            return answer;
        }
        const size_t n = body.size() - done < kPiece ? body.size() - done : kPiece;
        if (!SendAll(s.get(), body.data() + done, n)) {
            answer.error = "send failed";
            return answer;
        }
        done += n;
        if (sent) sent(done, body.size());
    }
    std::string response;
    char chunk[8192];
    int n;
    while ((n = recv(s.get(), chunk, sizeof(chunk), 0)) > 0) response.append(chunk, static_cast<size_t>(n));
    const size_t split = response.find("\r\n\r\n");
    const size_t space = response.find(' ');
    if (split == std::string::npos || space == std::string::npos || space > split) {
        answer.error = "no answer";
        return answer;
    }
    // The status is the number after the first space of the status line, such as 404 from
    // "HTTP/1.1 404 Not Found". The body is everything after the blank line.
    answer.status = std::atoi(response.c_str() + space + 1);
    answer.body = response.substr(split + 4);
    return answer;
}

}  // namespace standin
