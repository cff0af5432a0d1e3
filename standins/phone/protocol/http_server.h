// The server half of HTTP for the stand-in services: one request read from a connection, one
// answer written to it (HTTP/1.1, "Connection: close"). Blocking sockets; errors come back as
// values, never as exceptions.
#pragma once

#include <winsock2.h>

#include <string>

namespace standin {

struct HttpRequest {
    std::string method;  // "GET", "POST", ...
    std::string target;  // the request line's target as sent ("/api/x?data=...")
    std::string path;    // the target up to '?'
    std::string query;   // the target after '?', not decoded; empty without one
    std::string head;    // the request line and the header lines, without the blank line
    std::string body;    // Content-Length bytes (none without the header)
};

// Reads one request: the head (at most 64 KiB) and the body of Content-Length bytes (at most
// `maxBody`). Each receive waits at most `timeoutMs`. False when the peer closed or went quiet
// before the end, the head is too long or malformed, or the body is too large.
bool ReadHttpRequest(SOCKET s, size_t maxBody, int timeoutMs, HttpRequest* request);

// Writes "HTTP/1.1 STATUS REASON", Content-Type, Content-Length, "Connection: close", the extra
// header lines (each ending in "\r\n"), the blank line and the body; then ends the sending side.
bool SendHttpResponse(SOCKET s, int status, const std::string& reason, const std::string& contentType,
                      const std::string& body, const std::string& extraHeaders = std::string());

// The value of header `name` (compared without case) with blanks around it removed; empty when absent.
std::string HttpHeaderValue(const std::string& head, const std::string& name);
// %XX sequences to bytes; '+' to a blank when `plusIsBlank`. Broken sequences stay as they are.
std::string PercentDecode(const std::string& text, bool plusIsBlank);
// The raw (not decoded) value of parameter `name` in a query "a=1&b=2"; empty when absent.
std::string QueryParameter(const std::string& query, const std::string& name);

}  // namespace standin
