// CWebInterview::PostDataToWeb: one form POST through the system's internet library, with the
// system's proxy settings, over TLS for https addresses.
#include <windows.h>
#include <wininet.h>

#include <string>

#include "frame/encoding.h"
#include "utilvex/web_interview.h"

namespace {

// Closes an internet handle when it goes.
class InternetHandle {
public:
    explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
    // The handle is closed when it leaves scope, so in PostDataToWeb the request, connection and
    // session close in reverse order of opening on every return path.
    ~InternetHandle() {
        if (handle_) InternetCloseHandle(handle_);
    }
    InternetHandle(const InternetHandle&) = delete;
    InternetHandle& operator=(const InternetHandle&) = delete;
    HINTERNET get() const { return handle_; }

private:
    HINTERNET handle_;
};

// The host program's name without folder and extension, as the agent of its requests.
std::wstring AgentName() {
    // The extra zeroed character keeps the buffer terminated even when the module path is cut at
    // MAX_PATH.
    wchar_t path[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name = path;
    const size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    // The dot is sought only after the folders are removed, so "C:\my.dir\app.exe" gives "app".
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos) name.erase(dot);
    return name;
}

struct Address {
    std::wstring server, object;
    INTERNET_PORT port = 0;
    bool secure = false;
};

bool SplitAddress(const CString& text, Address& address) {
    wchar_t host[INTERNET_MAX_HOST_NAME_LENGTH + 1] = {};
    // The path and extra information are parts of the text, so buffers of its length plus one can
    // hold them.
    std::wstring path(text.GetLength() + 1, L'\0'), extra(text.GetLength() + 1, L'\0');
    URL_COMPONENTSW parts = {};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host;
    parts.dwHostNameLength = INTERNET_MAX_HOST_NAME_LENGTH;
    parts.lpszUrlPath = &path[0];
    parts.dwUrlPathLength = static_cast<DWORD>(path.size());
    parts.lpszExtraInfo = &extra[0];
    parts.dwExtraInfoLength = static_cast<DWORD>(extra.size());
    if (text.IsEmpty() || !InternetCrackUrlW(text, 0, 0, &parts)) return false;
    if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) return false;
    if (host[0] == 0) return false;
    address.server = host;
    address.port = parts.nPort;
    address.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    address.object = std::wstring(path.c_str()) + extra.c_str();
    if (address.object.empty()) address.object = L"/";
    return true;
}

}  // namespace

int CWebInterview::PostDataToWeb(const CString& address, const CString& body,
                                 const std::vector<CString>& headers, CString& response) {
    Address target;
    if (!SplitAddress(address, target)) return 0;
    InternetHandle session(
        InternetOpenW(AgentName().c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session.get()) return 0;
    InternetHandle connection(InternetConnectW(session.get(), target.server.c_str(), target.port, nullptr,
                                               nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection.get()) return 0;
    // Reload fetches from the server rather than the cache, and no-cache-write keeps the answer
    // out of the cache.
    DWORD flags = INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
    if (target.secure) flags |= INTERNET_FLAG_SECURE;
    InternetHandle request(HttpOpenRequestW(connection.get(), L"POST", target.object.c_str(), nullptr,
                                            nullptr, nullptr, flags, 0));
    if (!request.get()) return 0;
    // Length -1 means the header is NUL-terminated. ADD_IF_NEW skips a header that is already
    // present, and a header that fails to add does not stop the request.
    for (const CString& header : headers)
        HttpAddRequestHeadersW(request.get(), header, static_cast<DWORD>(-1), HTTP_ADDREQ_FLAG_ADD_IF_NEW);

    // The body is sent as ANSI bytes; an empty body is sent as no optional data at all.
    std::string bytes = WideToBytes(body.GetString(), body.GetLength(), CP_ACP);
    if (!HttpSendRequestW(request.get(), nullptr, 0, bytes.empty() ? nullptr : &bytes[0],
                          static_cast<DWORD>(bytes.size())))
        return 0;
    DWORD status = 0, size = sizeof(status);
    if (!HttpQueryInfoW(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                        nullptr))
        return 0;
    // Only a 2xx status counts. The response is left untouched on this failure and on every other
    // one.
    if (status < 200 || status > 299) return 0;

    // The answer is one line: read up to its first line break (or the end).
    std::string answer;
    char chunk[65536];
    for (;;) {
        DWORD got = 0;
        if (!InternetReadFile(request.get(), chunk, sizeof(chunk), &got)) return 0;
        if (got == 0) break;
        const size_t before = answer.size();
        answer.append(chunk, got);
        // Only the new bytes are searched, because earlier chunks held no break; a "\r\n" pair
        // cuts the answer at the \r.
        const size_t lineEnd = answer.find_first_of("\r\n", before);
        if (lineEnd != std::string::npos) {
            answer.resize(lineEnd);
            break;
        }
    }
    response = CString(BytesToWide(answer.data(), answer.size(), CP_ACP));
    return 1;
}

int CWebInterview::PostDataToWeb(const CString& address, const CString& body, CString& response) {
    // The short form sends the body as a URL-encoded form with these two headers.
    const std::vector<CString> headers = {L"Content-Type: application/x-www-form-urlencoded", L"Accept: */*"};
    return PostDataToWeb(address, body, headers, response);
}
