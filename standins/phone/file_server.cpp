#include "file_server.h"

namespace phone {

namespace {
constexpr size_t kMaxOffered = 64;
}

FileServer::~FileServer() { Stop(); }

bool FileServer::Start(uint16_t port, uint16_t* actualPort, int* error) {
    listener_ = standin::ListenLoopback(port, actualPort, error);
    if (!listener_.valid()) return false;
    port_ = *actualPort;
    acceptThread_ = std::thread([this] { AcceptLoop(); });
    return true;
}

void FileServer::Stop() {
    if (stopping_.exchange(true)) return;
    listener_.reset();
    if (acceptThread_.joinable()) acceptThread_.join();
    for (int i = 0; i < 300 && running_ > 0; ++i) Sleep(10);
}

std::string FileServer::Offer(const std::string& name, const std::string& bytes) {
    // Only safe characters in the address; the name is a hint for the reader.
    std::string safe;
    for (char c : name)
        safe += (isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') ? c : '_';
    if (safe.empty()) safe = "file";
    std::lock_guard<std::mutex> hold(lock_);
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
        std::thread([this, s] {
            Serve(s);
            --running_;
        }).detach();
    }
}

void FileServer::Serve(SOCKET s) {
    standin::SocketHandle socket(s);
    DWORD timeout = 5000;
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    std::string request;
    char chunk[2048];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
        int n = recv(s, chunk, sizeof(chunk), 0);
        if (n <= 0) return;
        request.append(chunk, static_cast<size_t>(n));
    }
    std::string status = "404 Not Found", body = "not found\n";
    const size_t space = request.find(' ');
    const size_t end = space == std::string::npos ? std::string::npos : request.find(' ', space + 1);
    if (request.compare(0, 4, "GET ") != 0 || end == std::string::npos) {
        status = "400 Bad Request";
        body = "bad request\n";
    } else {
        const std::string path = request.substr(space + 1, end - space - 1);
        std::lock_guard<std::mutex> hold(lock_);
        auto it = files_.find(path);
        if (it != files_.end()) {
            status = "200 OK";
            body = it->second;
        }
    }
    const std::string head = "HTTP/1.0 " + status + "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    if (standin::SendAll(s, head.data(), head.size())) standin::SendAll(s, body.data(), body.size());
    shutdown(s, SD_SEND);
}

}  // namespace phone
