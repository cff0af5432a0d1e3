// The user's proxy settings, end to end: the test writes the current user's connection settings
// (the record the system's Internet settings keep under HKCU), sends requests, and restores what
// was there. The test server plays the HTTP proxy, serves a proxy auto-configuration script and
// runs a SOCKS4 proxy beside it.
#include <windows.h>

#include <sstream>
#include <vector>

#include "scripts/http.h"
#include "scripts/http_proxy.h"
#include "http_test_support.h"

using http_test::ServerUrl;

namespace {

const wchar_t kConnectionsKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Connections";
const wchar_t kSettingsValue[] = L"DefaultConnectionSettings";

// Flags of the connection settings record.
constexpr DWORD kDirect = 0x1;
constexpr DWORD kManualProxy = 0x2;
constexpr DWORD kConfigScript = 0x4;
constexpr DWORD kAutoDetect = 0x8;

// The record: format marker 0x46, change counter, flags, then the manual proxy text, the bypass
// list and the configuration script address, each as a length and its bytes, then reserved space.
std::vector<BYTE> SettingsRecord(DWORD flags, const std::string& proxy, const std::string& script) {
    std::vector<BYTE> record;
    auto putNumber = [&record](DWORD value) {
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&value);
        record.insert(record.end(), bytes, bytes + sizeof value);
    };
    auto putText = [&record, &putNumber](const std::string& text) {
        putNumber(static_cast<DWORD>(text.size()));
        record.insert(record.end(), text.begin(), text.end());
    };
    putNumber(0x46);
    putNumber(1);
    putNumber(flags);
    putText(proxy);
    putText("");
    putText(script);
    record.resize(record.size() + 32, 0);
    return record;
}

class SystemProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kConnectionsKey, 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                  nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
        DWORD type = 0, size = 0;
        if (RegQueryValueExW(key_, kSettingsValue, nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
            saved_.resize(size);
            hadValue_ =
                RegQueryValueExW(key_, kSettingsValue, nullptr, &type, saved_.data(), &size) == ERROR_SUCCESS;
        }
    }
    void TearDown() override {
        if (!key_) return;
        if (hadValue_) {
            RegSetValueExW(key_, kSettingsValue, 0, REG_BINARY, saved_.data(),
                           static_cast<DWORD>(saved_.size()));
        } else {
            RegDeleteValueW(key_, kSettingsValue);
        }
        RegCloseKey(key_);
    }

    void Configure(DWORD flags, const std::string& proxy, const std::string& script = std::string()) {
        const std::vector<BYTE> record = SettingsRecord(flags, proxy, script);
        ASSERT_EQ(RegSetValueExW(key_, kSettingsValue, 0, REG_BINARY, record.data(),
                                 static_cast<DWORD>(record.size())),
                  ERROR_SUCCESS);
    }

    static std::string Port() { return std::to_string(http_test::ServerPort()); }

    // Port and tunnel count of the test server's SOCKS4 proxy (asked directly, proxy settings apart).
    static void SocksState(unsigned& port, unsigned& tunnels) {
        std::string answer;
        unsigned code = 0;
        ASSERT_TRUE(CHttp::GetInstance().HttpGet(ServerUrl("/socks"), answer, code, "", 30000, ""));
        std::istringstream in(answer);
        ASSERT_TRUE(static_cast<bool>(in >> port >> tunnels)) << answer;
    }

    static bool Get(const std::string& url, std::string& answer, unsigned& code) {
        return CHttp::GetInstance().HttpGet(url, answer, code, "", 30000, "");
    }

    HKEY key_ = nullptr;
    bool hadValue_ = false;
    std::vector<BYTE> saved_;
};

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

TEST_F(SystemProxyTest, ManualPerSchemeListCarriesHttpThroughTheHttpEntry) {
    REQUIRE_TEST_SERVER();
    // Automatic detection is on as well, as on most systems: it finds nothing here, so the
    // manual list applies. Its https entry points at a closed port and must not be used.
    Configure(kDirect | kManualProxy | kAutoDetect, "http=127.0.0.1:" + Port() + ";https=127.0.0.1:1");

    const ProxyChoice choice = DiscoverProxy("http://proxied.invalid/echo");
    EXPECT_EQ(choice.proxy, L"127.0.0.1:" + std::to_wstring(http_test::ServerPort()));
    EXPECT_FALSE(choice.socks);

    // A host that does not exist is reached through the proxy, which sees the absolute URL.
    std::string answer;
    unsigned code = 99;
    ASSERT_TRUE(Get("http://proxied.invalid/echo", answer, code)) << code;
    EXPECT_EQ(FirstLine(answer), "GET http://proxied.invalid/echo");
}

TEST_F(SystemProxyTest, ManualSocksEntryTunnelsThroughSocks4) {
    REQUIRE_TEST_SERVER();
    unsigned socksPort = 0, tunnelsBefore = 0, tunnelsAfter = 0;
    SocksState(socksPort, tunnelsBefore);
    Configure(kDirect | kManualProxy, "socks=127.0.0.1:" + std::to_string(socksPort));

    // Port 1 has no listener: only the tunnel, which always leads to the test server, can answer.
    std::string answer;
    unsigned code = 99;
    EXPECT_TRUE(Get("http://127.0.0.1:1/text", answer, code)) << code;
    EXPECT_EQ(answer, "hello from the test server");

    Configure(kDirect, "");
    SocksState(socksPort, tunnelsAfter);
    EXPECT_EQ(tunnelsAfter, tunnelsBefore + 1);
    // Without the proxy the same address is unreachable again.
    EXPECT_FALSE(Get("http://127.0.0.1:1/text", answer, code));
    EXPECT_EQ(code, 7u);
}

TEST_F(SystemProxyTest, ConfigurationScriptPicksTheProxyPerHost) {
    REQUIRE_TEST_SERVER();
    // A manual proxy that would fail: the script's answer must win over it.
    Configure(kDirect | kConfigScript | kManualProxy, "127.0.0.1:1", ServerUrl("/proxy.pac"));

    std::string answer;
    unsigned code = 99;
    ASSERT_TRUE(Get("http://proxied.invalid/echo", answer, code)) << code;
    EXPECT_EQ(FirstLine(answer), "GET http://proxied.invalid/echo");
    // Every other host goes direct by the script.
    ASSERT_TRUE(Get(ServerUrl("/echo"), answer, code)) << code;
    EXPECT_EQ(FirstLine(answer), "GET /echo");
}

}  // namespace
