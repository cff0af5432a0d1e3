// A small HTTP/1.0 client for the stand-ins (the phone fetching pushed files, the object-storage
// library uploading them): one request per connection, body sent and read whole. Only
// "http://host:port/path" addresses; errors come back as values, never as exceptions.
#pragma once

#include <atomic>
#include <functional>
#include <string>

namespace standin {

struct HttpAnswer {
    int status = 0;  // HTTP status; 0 when no answer was read
    std::string body;
    std::string error;  // why the request failed before a status was read
};

// Splits "http://host:port/path" (port defaults to 80). False for any other form.
bool SplitHttpUrl(const std::string& url, std::string* host, uint16_t* port, std::string* path);

// Sends `method` with `body` (Content-Length always set). `sent` is told the bytes sent so far
// after each piece of the body; `cancel`, when given and raised, stops the request between
// pieces (error "cancelled"). `timeoutMs` bounds the connect and each receive.
HttpAnswer HttpRequest(const std::string& method, const std::string& url, const std::string& body,
                       const std::function<void(size_t sent, size_t total)>& sent = nullptr,
                       const std::atomic<bool>* cancel = nullptr, int timeoutMs = 10000);

}  // namespace standin
