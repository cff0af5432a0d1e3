// Proxy discovery for CHttp: the current user's Internet settings, automatic configuration
// through WinHTTP, and the static per-scheme list. The decisions are pure functions so that the
// rules can be checked without touching the system's settings.
#pragma once

#include <string>

#include <curl/curl.h>

// What a transfer should go through; an empty `proxy` means a direct connection.
struct ProxyChoice {
    std::wstring proxy;
    bool socks = false;  // the proxy speaks SOCKS4 rather than HTTP
};

// The user's Internet settings as far as the choice needs them.
struct ProxySettings {
    bool readOk = false;         // the settings could be read at all
    std::wstring autoConfigUrl;  // automatic configuration script, empty when none
    bool autoDetect = false;     // automatic detection switched on
    std::wstring staticProxy;    // the manual proxy text, empty when none
};

enum class ProxyQuery {
    None,        // no automatic configuration: go straight to the static proxy
    Script,      // ask WinHTTP with the configuration script
    AutoDetect,  // ask WinHTTP to detect (DHCP and DNS)
};

// Which WinHTTP question the settings call for. Settings that could not be read are treated as
// automatic detection, the system's default.
ProxyQuery ProxyQueryFor(const ProxySettings& settings);

// The proxy a static setting names for `url`. A text without '=' is one proxy for every scheme.
// A per-scheme list ("http=a:1;https=b:2;socks=c:3"): an https URL takes the https entry, any
// other URL the http entry or else the socks entry (as SOCKS4); when the wanted entry is missing
// the whole text is used. Entry names and the URL scheme are compared without case.
ProxyChoice ProxyFromStaticText(const std::wstring& url, const std::wstring& text);

// The first proxy of a list that WinHTTP returns from a script ("a:80; b:8080" -> "a:80"):
// libcurl takes one proxy, and the list is in order of preference.
std::wstring FirstProxyOfList(const std::wstring& list);

// The whole decision: when WinHTTP answered, its proxy (or none); otherwise the static setting.
ProxyChoice ChooseProxy(const std::wstring& url, const ProxySettings& settings, bool winHttpAnswered,
                        const std::wstring& winHttpProxy);

// Reads the settings, asks WinHTTP when they call for it, and returns the choice for `url`
// (ANSI code page). Any failure along the way leaves the transfer without a proxy.
ProxyChoice DiscoverProxy(const std::string& url);

// Sets the proxy that DiscoverProxy finds for `url` on the libcurl handle.
void ApplyProxy(CURL* handle, const std::string& url);
