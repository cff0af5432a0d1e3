/*
 * Picks the proxy for one libcurl transfer from the current user's Internet Explorer proxy
 * settings, read through WinHTTP. DiscoverProxy runs the chain: ReadProxySettings, then
 * ProxyQueryFor to decide whether to ask WinHTTP by configuration script or by auto-detection,
 * then AskWinHttp when a query was chosen, then ChooseProxy, which falls back to the static proxy
 * text. ApplyProxy converts the choice to the thread's ANSI code page and sets it on the handle.
 * The settings are read afresh for every transfer, and nothing is kept between calls.
 */
#include "scripts/http_proxy.h"

#include <windows.h>
#include <winhttp.h>

#include <cwctype>
#include <vector>

#include "ui/code_page.h"

namespace {

bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// Only spaces, tabs, CR and LF are stripped, at both ends; an all-blank text becomes empty.
std::wstring Trimmed(const std::wstring& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) ++begin;
    while (end > begin && IsBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

bool SameWithoutCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

bool StartsWithoutCase(const std::wstring& text, const std::wstring& prefix) {
    return text.size() >= prefix.size() && SameWithoutCase(text.substr(0, prefix.size()), prefix);
}

// The value of the entry `name` of a "name=value;name=value" list; false when there is none.
bool EntryOfList(const std::wstring& list, const std::wstring& name, std::wstring& value) {
    size_t start = 0;
    // Using <= lets the empty entry after a trailing ';' be examined; the loop ends once start
    // passes the end. For example, looking for "https" in "http=a:1;https=b:2" skips "http=a:1",
    // then returns "b:2".
    while (start <= list.size()) {
        size_t end = list.find(L';', start);
        if (end == std::wstring::npos) end = list.size();
        const std::wstring entry = list.substr(start, end - start);
        const size_t equals = entry.find(L'=');
        // Names are compared trimmed and without case, so " HTTPS = x" matches "https" and yields
        // "x"; the first match wins.
        if (equals != std::wstring::npos && SameWithoutCase(Trimmed(entry.substr(0, equals)), name)) {
            value = Trimmed(entry.substr(equals + 1));
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Takes a text that WinHTTP allocated: copies it and releases the original.
std::wstring TakeWinHttpText(LPWSTR& text) {
    std::wstring copy = text ? std::wstring(text) : std::wstring();
    if (text) GlobalFree(text);
    // Nulling the pointer makes a second take return empty instead of freeing the same text twice.
    text = nullptr;
    return copy;
}

// Closes a WinHTTP handle when it goes out of scope.
class CWinHttpHandle {
public:
    explicit CWinHttpHandle(HINTERNET handle) : handle_(handle) {}
    ~CWinHttpHandle() {
        if (handle_) WinHttpCloseHandle(handle_);
    }
    CWinHttpHandle(const CWinHttpHandle&) = delete;
    CWinHttpHandle& operator=(const CWinHttpHandle&) = delete;
    HINTERNET Get() const { return handle_; }

private:
    HINTERNET handle_;  // owned
};

ProxySettings ReadProxySettings() {
    ProxySettings settings;
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config = {};
    settings.readOk = WinHttpGetIEProxyConfigForCurrentUser(&config) != FALSE;
    // When the read fails, autoDetect stays false and the zeroed texts come back empty.
    settings.autoDetect = settings.readOk && config.fAutoDetect;
    settings.autoConfigUrl = TakeWinHttpText(config.lpszAutoConfigUrl);
    settings.staticProxy = TakeWinHttpText(config.lpszProxy);
    // The bypass list is taken only to release it; no choice uses it.
    TakeWinHttpText(config.lpszProxyBypass);
    return settings;
}

// Asks WinHTTP for the proxy of `url`; false when it could not answer.
bool AskWinHttp(const std::wstring& url, const ProxySettings& settings, ProxyQuery query,
                std::wstring& proxy) {
    WINHTTP_AUTOPROXY_OPTIONS options = {};
    if (query == ProxyQuery::Script) {
        options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = settings.autoConfigUrl.c_str();
    } else {
        options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A;
    }
    options.fAutoLogonIfChallenged = TRUE;

    CWinHttpHandle session(WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                       WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (!session.Get()) return false;
    WINHTTP_PROXY_INFO info = {};
    const bool answered = WinHttpGetProxyForUrl(session.Get(), url.c_str(), &options, &info) != FALSE;
    // The proxy text is taken even when the call failed; info was zeroed, so it is then empty.
    proxy = TakeWinHttpText(info.lpszProxy);
    TakeWinHttpText(info.lpszProxyBypass);
    return answered;
}

}  // namespace

ProxyQuery ProxyQueryFor(const ProxySettings& settings) {
    // A configuration script wins over auto-detection, and a failed read falls through to
    // AutoDetect. With the read succeeding, no script and auto-detection off, the result is None.
    if (settings.readOk && !settings.autoConfigUrl.empty()) return ProxyQuery::Script;
    if (settings.readOk && !settings.autoDetect) return ProxyQuery::None;
    return ProxyQuery::AutoDetect;
}

ProxyChoice ProxyFromStaticText(const std::wstring& url, const std::wstring& text) {
    ProxyChoice choice;
    // A text without '=' names one proxy for every scheme: " host:8080 " gives "host:8080".
    if (text.find(L'=') == std::wstring::npos) {
        choice.proxy = Trimmed(text);
        return choice;
    }
    std::wstring value;
    // Https URLs look only at the "https" entry. Others try "http", then "socks":
    // "http=a:80;socks=s:1080" gives "a:80" for an http URL.
    if (StartsWithoutCase(url, L"https://")) {
        if (EntryOfList(text, L"https", value)) {
            choice.proxy = value;
            return choice;
        }
    } else {
        if (EntryOfList(text, L"http", value)) {
            choice.proxy = value;
            return choice;
        }
        if (EntryOfList(text, L"socks", value)) {
            choice.proxy = value;
            choice.socks = true;
            return choice;
        }
    }
    // Without a matching entry, the whole text, untrimmed, becomes the proxy.
    choice.proxy = text;
    return choice;
}

std::wstring FirstProxyOfList(const std::wstring& list) {
    size_t begin = 0;
    while (begin < list.size() && (IsBlank(list[begin]) || list[begin] == L';')) ++begin;
    size_t end = begin;
    while (end < list.size() && !IsBlank(list[end]) && list[end] != L';') ++end;
    return list.substr(begin, end - begin);
}

ProxyChoice ChooseProxy(const std::wstring& url, const ProxySettings& settings, bool winHttpAnswered,
                        const std::wstring& winHttpProxy) {
    // An answer from WinHTTP wins even when its list is empty, which means a direct connection;
    // the static text is then never consulted.
    if (winHttpAnswered) {
        ProxyChoice choice;
        choice.proxy = FirstProxyOfList(winHttpProxy);
        return choice;
    }
    if (settings.readOk && !settings.staticProxy.empty())
        return ProxyFromStaticText(url, settings.staticProxy);
    return ProxyChoice();
}

ProxyChoice DiscoverProxy(const std::string& url) {
    const std::wstring wideUrl = code_page::ToWide(url, CP_THREAD_ACP);
    const ProxySettings settings = ReadProxySettings();
    const ProxyQuery query = ProxyQueryFor(settings);
    std::wstring winHttpProxy;
    // WinHTTP is asked only when ProxyQueryFor chose a query.
    const bool answered = query != ProxyQuery::None && AskWinHttp(wideUrl, settings, query, winHttpProxy);
    return ChooseProxy(wideUrl, settings, answered, winHttpProxy);
}

void ApplyProxy(CURL* handle, const std::string& url) {
    const ProxyChoice choice = DiscoverProxy(url);
    // An empty choice leaves the handle's proxy settings as they were.
    if (choice.proxy.empty()) return;
    const std::string proxy = code_page::FromWide(choice.proxy, CP_THREAD_ACP);
    curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str());  // libcurl keeps its own copy
    // A "socks" entry is always applied as SOCKS4.
    if (choice.socks) curl_easy_setopt(handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_SOCKS4));
}
