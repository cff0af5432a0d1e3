/*
 * Parses one HTTP request from a blocking socket and writes one closing response. ReadHttpRequest
 * splits off the method, target, path, query, head and body, reading Content-Length through
 * HttpHeaderValue. QueryParameter and PercentDecode work on the split-off query text.
 */
#include "http_server.h"

#include <cctype>
#include <cstdlib>

#include "net_io.h"

namespace standin {

namespace {

constexpr size_t kMaxHead = 65536;

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return text;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ReadHttpRequest(SOCKET s, size_t maxBody, int timeoutMs, HttpRequest* request) {
    DWORD timeout = static_cast<DWORD>(timeoutMs);
    setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout));
    std::string received;
    char chunk[65536];
    size_t headEnd;
    // Receiving stops as soon as the blank line appears. The head limit is checked before each
    // receive, so up to one chunk past kMaxHead can arrive before refusal.
    while ((headEnd = received.find("\r\n\r\n")) == std::string::npos) {
        if (received.size() > kMaxHead) return false;
        const int n = recv(s, chunk, sizeof(chunk), 0);
        if (n <= 0) return false;
        received.append(chunk, static_cast<size_t>(n));
    }
    request->head = received.substr(0, headEnd);
    const size_t lineEnd = request->head.find("\r\n");
    const std::string line = request->head.substr(0, lineEnd);
    const size_t space = line.find(' ');
    const size_t end = space == std::string::npos ? std::string::npos : line.find(' ', space + 1);
    // The request line needs two spaces (method, target, version); anything shorter is refused.
    if (end == std::string::npos) return false;
    request->method = line.substr(0, space);
    request->target = line.substr(space + 1, end - space - 1);
    const size_t question = request->target.find('?');
    request->path = request->target.substr(0, question);
    request->query = question == std::string::npos ? std::string() : request->target.substr(question + 1);
    const std::string lengthText = HttpHeaderValue(request->head, "Content-Length");
    // A non-numeric Content-Length reads as 0, meaning an empty body.
    const size_t length = lengthText.empty() ? 0 : strtoul(lengthText.c_str(), nullptr, 10);
    if (length > maxBody) return false;
    // Body bytes that arrived together with the head are kept, and bytes past Content-Length are
    // cut off by the resize below.
    request->body = received.substr(headEnd + 4);
    while (request->body.size() < length) {
        const int n = recv(s, chunk, sizeof(chunk), 0);
        if (n <= 0) return false;
        request->body.append(chunk, static_cast<size_t>(n));
    }
    request->body.resize(length);
    return true;
}

bool SendHttpResponse(SOCKET s, int status, const std::string& reason, const std::string& contentType,
                      const std::string& body, const std::string& extraHeaders) {
    const std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " +
                             contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
                             "\r\nConnection: close\r\n" + extraHeaders + "\r\n";
    const bool sent = SendAll(s, head.data(), head.size()) && SendAll(s, body.data(), body.size());
    // Shutting down the sending side lets a client that reads until close see the end of the
    // answer. Its result does not change the returned value.
    shutdown(s, SD_SEND);
    return sent;
}

// Searching for "\r\n" + name + ":" skips the request line and names that merely end with `name`.
// The value is cut from the original head at the same offset, since lowering keeps lengths.
// "content-length:  12 " yields "12".
std::string HttpHeaderValue(const std::string& head, const std::string& name) {
    const std::string lower = Lower(head);
    const std::string wanted = "\r\n" + Lower(name) + ":";
    const size_t at = lower.find(wanted);
    if (at == std::string::npos) return std::string();
    const size_t start = at + wanted.size();
    const size_t end = head.find("\r\n", start);
    std::string value = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.erase(0, 1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    return value;
}

// With plusIsBlank, "a%2Fb+c" becomes "a/b c". "%zz", and a '%' followed by fewer than two
// characters, are copied unchanged.
std::string PercentDecode(const std::string& text, bool plusIsBlank) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            decoded.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else if (c == '+' && plusIsBlank) {
            decoded.push_back(' ');
        } else {
            decoded.push_back(c);
        }
    }
    return decoded;
}

std::string QueryParameter(const std::string& query, const std::string& name) {
    // The leading "&" lets the first parameter match "&name=" like the others, so "data" does not
    // match inside "xdata=". The "=" stops it matching "datax=". For "a=1&b=2" and "b", start is 7
    // and "2" is returned; with duplicates the first wins.
    const std::string whole = "&" + query;
    const size_t at = whole.find("&" + name + "=");
    if (at == std::string::npos) return std::string();
    const size_t start = at + name.size() + 2;
    const size_t end = whole.find('&', start);
    return whole.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace standin
