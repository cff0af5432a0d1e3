/*
 * Serves a small in-memory HTTP/1.0 store on loopback. An accept thread hands each connection to a
 * detached thread that reads one request, extracts method, path and a Content-Length body, and
 * passes them to Answer, which looks things up or stores them under lock_. Offer fills files_ from
 * inside the phone program, while PUT requests fill objects_ and digests_; a GET checks pulled
 * files before objects. Each connection gets exactly one response, after which its send side is
 * shut. Nothing is written to disk, so all content is lost when the object is destroyed.
 */
#include "file_server.h"

#include <cctype>
#include <cstdlib>

namespace phone {

namespace {
// kMaxOffered caps how many pulled files are kept; kMaxObject caps a request body at 64 MiB, above
// which the answer is 413.
constexpr size_t kMaxOffered = 64;
constexpr size_t kMaxObject = 64u << 20;

// Each byte outside letters, digits, '.', '-' and '_' becomes '_', so "my pic?.png" gives
// "my_pic_.png" and every byte of a multi-byte UTF-8 character is replaced; an empty result
// becomes "file".
std::string SafeName(const std::string& name) {
    std::string safe;
    for (char c : name)
        safe += (isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') ? c : '_';
    return safe.empty() ? "file" : safe;
}

// Exactly 32 lower-case hex digits; an upper-case digest is rejected.
bool IsDigest(const std::string& text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}
}  // namespace

FileServer::~FileServer() {
    Stop();
}

bool FileServer::Start(uint16_t port, uint16_t* actualPort, int* error) {
    listener_ = standin::ListenLoopback(port, actualPort, error);
    if (!listener_.valid()) return false;
    // Set before the accept thread starts, so Offer and Answer build addresses with the real bound
    // port, also when port 0 was asked for; actualPort must not be null here.
    port_ = *actualPort;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void FileServer::Stop() {
    if (stopping_.exchange(true)) return;
    listener_.reset();
    if (acceptThread_.joinable()) acceptThread_.join();
    // Serving threads are detached, so running_ is polled for up to about three seconds.
    for (int i = 0; i < 300 && running_ > 0; ++i) Sleep(10);
}

std::string FileServer::Offer(const std::string& name, const std::string& bytes) {
    // Only safe characters in the address; the name is a hint for the reader.
    const std::string safe = SafeName(name);
    std::lock_guard<std::mutex> hold(lock_);
    // next_ grows on each offer, so offering the same name twice gives distinct paths such as
    // /pull/7/a.png and then /pull/8/a.png.
    const std::string path = "/pull/" + std::to_string(next_++) + "/" + safe;
    files_[path] = bytes;
    while (files_.size() > kMaxOffered) files_.erase(files_.begin());
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void FileServer::AcceptLoop() {
    while (!stopping_) {
        SOCKET s = accept(listener_.get(), nullptr, nullptr);
        if (s == INVALID_SOCKET) {
            if (stopping_) break;
            Sleep(10);
            continue;
        }
        ++running_;
        // The socket is captured by value; Serve takes ownership of it and the counter drops only
        // after Serve returns.
        std::thread([this, s] {
            Serve(s);
            --running_;
        }).detach();
    }
}

size_t FileServer::objectCount() {
    std::lock_guard<std::mutex> hold(lock_);
    return objects_.size();
}

size_t FileServer::uploadCount() {
    std::lock_guard<std::mutex> hold(lock_);
    return uploads_;
}

void FileServer::Answer(const std::string& method, const std::string& path, const std::string& body,
                        std::string* status, std::string* answer) {
    // Built before locking; port_ does not change after Start.
    const std::string base = "http://127.0.0.1:" + std::to_string(port_);
    std::lock_guard<std::mutex> hold(lock_);
    if (method == "GET") {
        // "/obs-find/" is 10 characters, and the rest of the path is the digest. An unknown digest
        // returns with the caller's 404 left in place.
        if (path.compare(0, 10, "/obs-find/") == 0) {
            auto found = digests_.find(path.substr(10));
            if (found != digests_.end()) {
                *status = "200 OK";
                *answer = base + found->second;
            }
            return;
        }
        // Pulled files win over objects on the same path; when neither matches, the caller's 404
        // stays.
        auto pulled = files_.find(path);
        auto object = objects_.find(path);
        if (pulled != files_.end()) {
            *status = "200 OK";
            *answer = pulled->second;
        } else if (object != objects_.end()) {
            *status = "200 OK";
            *answer = object->second;
        }
        return;
    }
    if (method == "PUT" && path.compare(0, 5, "/obs/") == 0) {
        // Example: for "/obs/" followed by 32 hex digits and "/a.bin", the slash is found at 37
        // and the digest is the 32 characters from 5 to 37; a path without a second slash is
        // rejected even if its digest is valid.
        const size_t slash = path.find('/', 5);
        const std::string digest = path.substr(5, slash == std::string::npos ? std::string::npos : slash - 5);
        if (!IsDigest(digest) || slash == std::string::npos) {
            *status = "400 Bad Request";
            *answer = "PUT /obs/DIGEST/NAME\n";
            return;
        }
        // Uploading the same digest under another name adds a second object and points digests_ at
        // the newest path; the earlier object can still be fetched.
        const std::string objectPath = "/obs/" + digest + "/" + SafeName(path.substr(slash + 1));
        objects_[objectPath] = body;
        digests_[digest] = objectPath;
        // Counts every accepted PUT, repeats included, so it can exceed objectCount.
        ++uploads_;
        *status = "201 Created";
        *answer = base + objectPath;
        return;
    }
    *status = "405 Method Not Allowed";
    *answer = "GET or PUT\n";
}

void FileServer::Serve(SOCKET s) {
    standin::SocketHandle socket(s);
    // The 5 s receive timeout makes a stalled client's recv fail and ends the thread, instead of
    // holding it and delaying Stop.
    DWORD timeout = 5000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    std::string request;
    char chunk[65536];
    size_t headEnd = std::string::npos;
    // Reads until the blank line or until 16384 bytes; a longer head leaves headEnd at npos and
    // gets 400. Body bytes that arrive in the same reads stay after the head.
    while ((headEnd = request.find("\r\n\r\n")) == std::string::npos && request.size() < 16384) {
        int n = recv(s, chunk, sizeof(chunk), 0);
        if (n <= 0) return;
        request.append(chunk, static_cast<size_t>(n));
    }
    std::string status = "404 Not Found", body = "not found\n";
    const size_t space = request.find(' ');
    const size_t end = space == std::string::npos ? std::string::npos : request.find(' ', space + 1);
    // The request line needs two spaces before the end of the head, as in "GET /x HTTP/1.0".
    if (headEnd == std::string::npos || end == std::string::npos || end > headEnd) {
        status = "400 Bad Request";
        body = "bad request\n";
    } else {
        const std::string method = request.substr(0, space);
        const std::string path = request.substr(space + 1, end - space - 1);
        // The body: as many bytes as Content-Length says (none without it).
        size_t length = 0;
        std::string head = request.substr(0, headEnd);
        // A lower-cased copy lets the field name match in any case, and searching with a leading
        // "\r\n" skips the request line; 17 is the length of "\r\ncontent-length:".
        for (char& c : head) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        const size_t field = head.find("\r\ncontent-length:");
        // strtoul skips leading spaces; a missing or non-numeric value gives 0, which means no
        // body.
        if (field != std::string::npos) length = strtoul(head.c_str() + field + 17, nullptr, 10);
        std::string content = request.substr(headEnd + 4);
        if (length > kMaxObject) {
            status = "413 Payload Too Large";
            body = "too large\n";
        } else {
            while (content.size() < length) {
                int n = recv(s, chunk, sizeof(chunk), 0);
                if (n <= 0) return;  // the sender gave up (a cancelled upload): nothing is stored
                content.append(chunk, static_cast<size_t>(n));
            }
            // Drops anything read past Content-Length, such as extra bytes from the same recv.
            content.resize(length);
            Answer(method, path, content, &status, &body);
        }
    }
    const std::string head =
        "HTTP/1.0 " + status +
        "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n";
    // The body is sent only when the whole head went out.
    if (standin::SendAll(s, head.data(), head.size())) standin::SendAll(s, body.data(), body.size());
    // Shutting the send side marks the end of the response, matching the Connection: close header.
    shutdown(s, SD_SEND);
}

}  // namespace phone
