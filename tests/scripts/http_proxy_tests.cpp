// Proxy discovery: the list rules and the decision as tables on the pure functions, then one
// real question to WinHTTP under the test bed.
#include "scripts/http.h"
#include "scripts/http_proxy.h"
#include "http_test_support.h"

namespace {

struct StaticCase {
    const wchar_t* url;
    const wchar_t* text;
    const wchar_t* proxy;
    bool socks;
};

TEST(ProxyFromStaticText, PerSchemeListRules) {
    const StaticCase cases[] = {
        // One proxy for every scheme.
        {L"http://a/", L"proxy:8080", L"proxy:8080", false},
        {L"https://a/", L"proxy:8080", L"proxy:8080", false},
        {L"https://a/", L" proxy:8080 ", L"proxy:8080", false},
        // https takes its own entry; the scheme is compared without case.
        {L"https://a/", L"http=h:1;https=s:2", L"s:2", false},
        {L"HTTPS://a/", L"http=h:1;https=s:2", L"s:2", false},
        // https without an https entry: the whole text.
        {L"https://a/", L"http=h:1;ftp=f:3", L"http=h:1;ftp=f:3", false},
        {L"https://a/", L"socks=k:4", L"socks=k:4", false},
        // Anything else takes the http entry, else the socks entry as SOCKS4, else the whole text.
        {L"http://a/", L"http=h:1;https=s:2", L"h:1", false},
        {L"http://a/", L"https=s:2;http=h:1", L"h:1", false},
        {L"http://a/", L"http=h:1;socks=k:4", L"h:1", false},
        {L"http://a/", L"socks=k:4", L"k:4", true},
        {L"http://a/", L"https=s:2;socks=k:4", L"k:4", true},
        {L"http://a/", L"https=s:2", L"https=s:2", false},
        {L"ftp://a/", L"http=h:1;ftp=f:3", L"h:1", false},
        // An entry name is a whole name: "https=" is no "http=" entry.
        {L"http://a/", L"https=s:2;ftp=f:3", L"https=s:2;ftp=f:3", false},
        // Entry names without case, blanks around entries, a trailing separator.
        {L"http://a/", L"HTTP=h:1", L"h:1", false},
        {L"http://a/", L"ftp=f:3 ; http=h:1 ;", L"h:1", false},
        // The value runs to the next ';' or the end; an empty value means no proxy.
        {L"https://a/", L"http=h:1;https=", L"", false},
        {L"http://a/", L"http=http://h:1/;https=s:2", L"http://h:1/", false},
    };
    for (const StaticCase& c : cases) {
        const ProxyChoice choice = ProxyFromStaticText(c.url, c.text);
        EXPECT_EQ(choice.proxy, c.proxy) << c.url << L" " << c.text;
        EXPECT_EQ(choice.socks, c.socks) << c.url << L" " << c.text;
    }
}

TEST(ProxyQueryFor, SettingsPickTheWinHttpQuestion) {
    struct Case {
        bool readOk;
        const wchar_t* script;
        bool autoDetect;
        ProxyQuery query;
    };
    const Case cases[] = {
        {false, L"", false, ProxyQuery::AutoDetect},  // unreadable settings: the system default
        {true, L"http://config/proxy.pac", false, ProxyQuery::Script},
        {true, L"http://config/proxy.pac", true, ProxyQuery::Script},
        {true, L"", true, ProxyQuery::AutoDetect},
        {true, L"", false, ProxyQuery::None},
    };
    for (const Case& c : cases) {
        ProxySettings settings;
        settings.readOk = c.readOk;
        settings.autoConfigUrl = c.script;
        settings.autoDetect = c.autoDetect;
        EXPECT_EQ(ProxyQueryFor(settings), c.query) << c.readOk << " " << c.script << " " << c.autoDetect;
    }
}

TEST(ChooseProxy, WinHttpAnswerWinsOverTheStaticSetting) {
    struct Case {
        bool readOk;
        const wchar_t* staticProxy;
        bool answered;
        const wchar_t* winHttpProxy;
        const wchar_t* proxy;
        bool socks;
    };
    const Case cases[] = {
        {true, L"static:1", true, L"auto:80", L"auto:80", false},
        {true, L"static:1", true, L"", L"", false},  // WinHTTP says: go direct
        {true, L"static:1", true, L"first:80; second:81", L"first:80", false},
        {true, L"static:1", true, L"first:80 second:81", L"first:80", false},
        {true, L"static:1", false, L"", L"static:1", false},
        {true, L"socks=k:4", false, L"", L"k:4", true},
        {true, L"", false, L"", L"", false},
        {false, L"static:1", false, L"", L"", false},  // nothing read, nothing used
    };
    for (const Case& c : cases) {
        ProxySettings settings;
        settings.readOk = c.readOk;
        settings.staticProxy = c.staticProxy;
        const ProxyChoice choice = ChooseProxy(L"http://a/", settings, c.answered, c.winHttpProxy);
        EXPECT_EQ(choice.proxy, c.proxy) << c.staticProxy << L" | " << c.winHttpProxy;
        EXPECT_EQ(choice.socks, c.socks) << c.staticProxy << L" | " << c.winHttpProxy;
    }
}

TEST(FirstProxyOfList, TakesTheFirstEntry) {
    EXPECT_EQ(FirstProxyOfList(L""), L"");
    EXPECT_EQ(FirstProxyOfList(L"a:80"), L"a:80");
    EXPECT_EQ(FirstProxyOfList(L" ;a:80;b:81"), L"a:80");
    EXPECT_EQ(FirstProxyOfList(L"a:80\tb:81"), L"a:80");
}

TEST(DiscoverProxy, RealWinHttpQueryLeavesTransfersWorking) {
    REQUIRE_TEST_SERVER();
    const std::string url = http_test::ServerUrl("/text");
    const uint64_t start = http_test::NowMs();
    const ProxyChoice choice = DiscoverProxy(url);
    const uint64_t elapsed = http_test::NowMs() - start;
    std::printf("WinHTTP discovery: proxy \"%ls\" socks %d, %llu ms\n", choice.proxy.c_str(),
                choice.socks ? 1 : 0, static_cast<unsigned long long>(elapsed));
    // The test bed configures no proxy: whatever Wine answers, the transfer must still go through.
    std::string answer;
    unsigned code = 99;
    EXPECT_TRUE(CHttp::GetInstance().HttpGet(url, answer, code, std::string(), 30000, std::string()));
    EXPECT_EQ(answer, "hello from the test server");
    EXPECT_EQ(code, 0u);
}

}  // namespace
