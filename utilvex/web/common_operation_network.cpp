// CCommonOperation's network members: the computer's address and an HTTP content length.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <wininet.h>

#include "utilvex/common_operation.h"

CString CCommonOperation::GetLocalIP() {
    WSADATA data;
    // Each call starts and stops Winsock on its own, so callers need no setup.
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return CString();
    CString address;
    char host[256] = {};
    addrinfo hints = {}, *found = nullptr;
    // IPv4 only. The first address the resolver lists for the host name is the one used.
    hints.ai_family = AF_INET;
    if (gethostname(host, sizeof(host)) == 0 && getaddrinfo(host, nullptr, &hints, &found) == 0 && found) {
        char text[INET_ADDRSTRLEN] = {};
        const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
        // If formatting fails, the address stays empty.
        if (inet_ntop(AF_INET, const_cast<in_addr*>(&ipv4->sin_addr), text, sizeof(text))) address = text;
        freeaddrinfo(found);
    }
    WSACleanup();
    return address;
}

// Returns the Content-Length header as a number. The result is 0 for an empty address, a failed
// open, or a response without that header.
int CCommonOperation::HttpGetContentSize(const CString& address) {
    if (address.IsEmpty()) return 0;
    HINTERNET session =
        InternetOpenW(L"Mozilla/4.0 (compatible)", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session) return 0;
    int size = 0;
    if (HINTERNET request = InternetOpenUrlW(
            session, address, nullptr, 0,
            INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE, 0)) {
        DWORD length = 0, lengthSize = sizeof(length);
        if (HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &lengthSize,
                           nullptr))
            size = static_cast<int>(length);
        InternetCloseHandle(request);
    }
    InternetCloseHandle(session);
    return size;
}
