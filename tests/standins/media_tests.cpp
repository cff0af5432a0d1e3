// The media library, loaded by name like the program loads it, against the simulated phone.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "interfaces/media_api.h"
#include "protocol/net_io.h"
#include "standins_env.h"
#include "bind_function.h"
#include "window_pixels.h"

namespace {

// The library is loaded once, on first use, and kept for the whole test program. A failed load
// leaves a null handle that is not retried and that SetUpTestSuite reports.
HMODULE Module() {
    static HMODULE module = LoadLibraryA(MEDIA_DLL_NAME);
    return module;
}

// Returns null when the library has no export of that name.
media_text_fn Fn(const char* name) {
    return Bind<media_text_fn>(Module(), name);
}

// The two marker strings let a failure message tell a missing export from a null answer, and
// neither equals kPassed. The answer is copied into a std::string at once.
std::string Call(const char* name, const std::string& text) {
    media_text_fn fn = Fn(name);
    if (!fn) return "(missing)";
    const char* result = fn(text.c_str());
    return result ? result : "(null)";
}

// The exact answer of an accepted call; tests compare whole answers against it.
const char kPassed[] = "{\"nResult\":1}";

// What the callbacks received, in order.
struct Received {
    std::string event, text;
};
// Callbacks and the test thread both touch g_received, so every access takes g_lock. g_added wakes
// WaitFor after each append.
std::mutex g_lock;
std::condition_variable g_added;
std::vector<Received> g_received;

// A null text is stored as empty. The notification comes after the lock is released, so a woken
// waiter can take it at once.
void Note(const char* event, const char* text) {
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_received.push_back(Received{event, text ? text : ""});
    }
    g_added.notify_all();
}

// Each callback records its own function name as the event, so WaitFor("Recode") finds what Recode
// received.
#define TEXT_CALLBACK(name)                  \
    void MEDIA_CALL name(const char* text) { \
        Note(#name, text);                   \
    }
TEXT_CALLBACK(Recode)
TEXT_CALLBACK(Resolution)
TEXT_CALLBACK(ErrLog)
TEXT_CALLBACK(VideoCut)
TEXT_CALLBACK(VideoClose)
TEXT_CALLBACK(Copy)
TEXT_CALLBACK(Cut)
TEXT_CALLBACK(InputState)
TEXT_CALLBACK(Shell)
TEXT_CALLBACK(Transfer)
TEXT_CALLBACK(Preview)
void MEDIA_CALL Connected() {
    Note("Connected", "");
}
// Notify callbacks carry no text and are recorded with an empty one.
void MEDIA_CALL ScanLocal() {
    Note("ScanLocal", "");
}

// Matches any event of that name received since the last ClearReceived, not only new ones, and
// returns the first one's text. The predicate is checked before waiting, so an event that already
// arrived returns at once.
bool WaitFor(const std::string& event, std::string* text, unsigned timeoutMs = 5000) {
    std::unique_lock<std::mutex> hold(g_lock);
    auto found = [&] {
        for (const Received& r : g_received)
            if (r.event == event) {
                if (text) *text = r.text;
                return true;
            }
        return false;
    };
    return g_added.wait_for(hold, std::chrono::milliseconds(timeoutMs), found);
}

// Tests clear between steps so WaitFor does not find an earlier event of the same name.
void ClearReceived() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_received.clear();
}

size_t CountOf(const std::string& event) {
    std::lock_guard<std::mutex> hold(g_lock);
    size_t n = 0;
    for (const Received& r : g_received) n += r.event == event;
    return n;
}

// GBK bytes of a UTF-8 text (the process runs with code page 936 as on the target systems).
std::string Ansi(const std::string& utf8) {
    return Narrow(Widen(utf8), CP_ACP);
}

// The host points at the simulated phone's control port. The device name is Chinese text, which
// LaunchTextReachesThePhoneAsUtf8 looks for in UTF-8 on the phone's side, and the default order
// 4321 is what it reads back as orderId.
std::string LaunchText(uint16_t controlPort, long long order = 4321) {
    return Ansi(u8"{\"nWinID\":3,\"nOrderID\":" + std::to_string(order) +
                u8",\"szDeviceTcpHost\":\"127.0.0.1:" + std::to_string(controlPort) +
                u8"\",\"szDevName\":\"云手机一号\"}");
}

// The callbacks are registered once per suite. Each test disconnects and turns the phone back to
// orientation 1 on teardown, so every test starts from the same phone state.
class MediaTest : public ::testing::Test {
protected:
    // Registers the eleven text callbacks and the two without text before any test runs. A missing
    // export stops the registration there with a failure.
    static void SetUpTestSuite() {
        ASSERT_NE(Module(), nullptr) << "KVMediaView.dll is missing";
        struct {
            const char* name;
            media_text_callback callback;
        } text[] = {{"RegRecodeCommandCallback", Recode},
                    {"RegResolutionCallback", Resolution},
                    {"RegErrLogCallback", ErrLog},
                    {"RegUpdateGetVideoModeCutPngCallback", VideoCut},
                    {"RegVideoCloseCallback", VideoClose},
                    {"RegCopyClipBoardCallback", Copy},
                    {"RegCutClipBoardCallback", Cut},
                    {"RegInputStateCallback", InputState},
                    {"RegAdbShellCallback", Shell},
                    {"RegAdbPIPCallback", Transfer},
                    {"RegUpdateGetPngModeCutPngCallback", Preview}};
        for (auto& r : text) {
            auto reg = Bind<media_reg_text_fn>(Module(), r.name);
            ASSERT_NE(reg, nullptr) << r.name;
            reg(r.callback);
        }
        auto conn = Bind<media_reg_notify_fn>(Module(), "RegConnSuccessCallback");
        auto scan = Bind<media_reg_notify_fn>(Module(), "RegUpdateScanLocalQRCallback");
        ASSERT_TRUE(conn && scan);
        conn(Connected);
        scan(ScanLocal);
    }
    // "hold off" makes the phone confirm new channels again, undoing a test that turned holding
    // on, and the received list starts empty.
    void SetUp() override {
        Phone().Command("hold off");
        ClearReceived();
    }
    // UnInitControl runs even when the test never connected, with an empty launch text then.
    void TearDown() override {
        Call("UnInitControl", launch_);
        Phone().Command("rotate 1");
    }
    // Once InitControl passes, waits for the connection callback and the first orientation report,
    // then clears both so later waits see only what the test itself triggers.
    void Connect() {
        launch_ = LaunchText(Phone().controlPort());
        ASSERT_EQ(Call("InitControl", launch_), kPassed);
        ASSERT_TRUE(WaitFor("Connected", nullptr)) << "no connection callback";
        // The phone reports its orientation right after the connection.
        ASSERT_TRUE(WaitFor("Resolution", nullptr));
        ClearReceived();
    }
    std::string launch_;
};

// Calls made before InitControl, and calls made while the phone withholds its confirmation, must
// be refused and never reach the phone; no Connected event may arrive either.
TEST_F(MediaTest, CallsBeforeTheConnectionAreDropped) {
    const unsigned long long since = Phone().LastCall();
    EXPECT_NE(Call("OnKeyBack", "{\"nOrderID\":1}"), kPassed);
    // The phone takes the channel but does not confirm it yet.
    Phone().Command("hold on");
    launch_ = LaunchText(Phone().controlPort());
    ASSERT_EQ(Call("InitControl", launch_), kPassed);
    ASSERT_TRUE(Phone().WaitCall("InitControl", since, nullptr));
    EXPECT_NE(Call("OnTouchEvent", "{\"nOrderID\":1}"), kPassed);
    EXPECT_NE(Call("GetVideoModeCutPng", "{\"nOrderID\":1}"), kPassed);
    std::string text;
    EXPECT_FALSE(Phone().WaitCall("OnTouchEvent", since, &text, 300));
    EXPECT_FALSE(Phone().WaitCall("OnKeyBack", since, &text, 10));
    EXPECT_EQ(CountOf("Connected"), 0u);
}

// The launch text is sent as GBK, yet the phone must receive the device name in UTF-8 and record
// 4321 as the order id.
TEST_F(MediaTest, LaunchTextReachesThePhoneAsUtf8) {
    const unsigned long long since = Phone().LastCall();
    Connect();
    std::string text;
    ASSERT_TRUE(Phone().WaitCall("InitControl", since, &text));
    EXPECT_NE(text.find(u8"\"szDevName\":\"云手机一号\""), std::string::npos) << text;
    EXPECT_EQ(Phone().StateNumber("orderId"), 4321);
}

TEST_F(MediaTest, EveryCallReachesThePhoneWithItsText) {
    Connect();
    const char* names[] = {"OnKeyBack",          "OnKeyHome",
                           "OnKeyHistory",       "OnKeyVolumeUp",
                           "OnKeyVolumeDown",    "OnTouchEvent",
                           "OnInputText",        "OnInputKeyEvent",
                           "OnSetClipBoard",     "OnPasteClipBoard",
                           "QueryCopyClipBoard", "QueryCutClipBoard",
                           "QueryInputState",    "GetVideoModeCutPng",
                           "GetPngModeCutPng",   "ShakeDevice",
                           "OpenScanQRUI",       "SendScanQRCode",
                           "AdbShell",           "AdbPush",
                           "AdbInstall",         "AdbPull"};
    // Each text holds Chinese plus the function's own name, so a text delivered to the wrong
    // function, or left in GBK, fails the equality check.
    for (const char* name : names) {
        const unsigned long long since = Phone().LastCall();
        const std::string utf8 = std::string(u8"{\"nOrderID\":4321,\"szText\":\"文字") + name + "\"}";
        ASSERT_EQ(Call(name, Ansi(utf8)), kPassed) << name;
        std::string received;
        ASSERT_TRUE(Phone().WaitCall(name, since, &received)) << name;
        EXPECT_EQ(received, utf8) << name;
    }
    // Microphone bytes go as they are, not as text.
    const unsigned long long since = Phone().LastCall();
    // These bytes include values above 0x7F, and the phone must report them as lowercase hex of
    // exactly these four bytes.
    ASSERT_EQ(Call("SetMicInput", "\x01\x7f\x80\xff"), kPassed);
    std::string hex;
    ASSERT_TRUE(Phone().WaitCall("SetMicInput", since, &hex));
    EXPECT_EQ(hex, "017f80ff");
    // The folder call has no argument and reaches the phone too.
    auto open = Bind<media_void_fn>(Module(), "OpenVideoModeCutPngPath");
    ASSERT_NE(open, nullptr);
    EXPECT_STREQ(open(), kPassed);
    EXPECT_TRUE(Phone().WaitCall("OpenVideoModeCutPngPath", since, nullptr));
}

// Only the call whose text has "recode":true comes back, as its text unchanged plus a newline. The
// unmarked call and the one with "recode":false produce no Recode event.
TEST_F(MediaTest, OperationsMarkedForRecordingComeBackAsRecordedLines) {
    Connect();
    const std::string marked = "{\"szFun\":\"FunOnKeyHome\",\"nOrderID\":4321,\"recode\":true}";
    ASSERT_EQ(Call("OnKeyHome", marked), kPassed);
    ASSERT_EQ(Call("OnKeyBack", "{\"szFun\":\"FunOnKeyBack\",\"nOrderID\":4321}"), kPassed);
    ASSERT_EQ(Call("OnKeyHistory", "{\"recode\":false}"), kPassed);
    std::string text;
    ASSERT_TRUE(WaitFor("Recode", &text));
    EXPECT_EQ(text, marked + "\n");
    EXPECT_EQ(CountOf("Recode"), 1u);
}

TEST_F(MediaTest, PhoneEventsReachTheirCallbacksInTheAnsiCodePage) {
    Connect();
    struct Case {
        const char* command;
        const char* event;
        const char* expectedUtf8;
    } cases[] = {
        {"rotate 2", "Resolution", "{\"rotate\":2,\"nWidth\":1280,\"nHeight\":720}"},
        {"rotate 1", "Resolution", "{\"rotate\":1,\"nWidth\":720,\"nHeight\":1280}"},
        {"error {\"szErrCode\":\"2001\",\"szErrMsg\":\"出错\"}", "ErrLog",
         "{\"szErrCode\":\"2001\",\"szErrMsg\":\"出错\"}"},
        {"error not json at all", "ErrLog", "not json at all"},
        {"close 99", "VideoClose", "{\"nOrderID\":99}"},
        {"clipboard 手机上复制的字", "Copy", "{\"szText\":\"手机上复制的字\"}"},
        {"event inputstate {\"nInputState\":0}", "InputState", "{\"nInputState\":0}"},
        {"event shell {\"msg\":\"ok\"}", "Shell", "{\"msg\":\"ok\"}"},
        {"event pip {\"adbCmd\":\"push\",\"result\":\"ok\"}", "Transfer",
         "{\"adbCmd\":\"push\",\"result\":\"ok\"}"},
        {"event scanlocal", "ScanLocal", ""},
        // A picture answer without a picture: the path is empty.
        {"event screenshot", "VideoCut", "{\"szScreenCutPngPath\":\"\"}"},
    };
    // Each command makes the phone send one event. The phone's answer must contain "sent":1, and
    // the callback text must equal the expected UTF-8 converted to the ANSI code page, so the
    // ErrLog message arrives as GBK bytes.
    for (const Case& c : cases) {
        ClearReceived();
        ASSERT_NE(Phone().Command(c.command).find("\"sent\":1"), std::string::npos) << c.command;
        std::string text;
        ASSERT_TRUE(WaitFor(c.event, &text)) << c.command;
        EXPECT_EQ(text, Ansi(c.expectedUtf8)) << c.command;
    }
}

// Queries are answered through callbacks, not return values. The clipboard text set on the phone
// comes back through Copy, the shell command's output through Shell, and a failed push through
// Transfer, echoing the request's fields.
TEST_F(MediaTest, QueriesAreAnsweredThroughTheirCallbacks) {
    Connect();
    Phone().Command(u8"clipboard 剪贴板内容");
    ClearReceived();
    ASSERT_EQ(Call("QueryCopyClipBoard", "{\"nOrderID\":4321}"), kPassed);
    std::string text;
    ASSERT_TRUE(WaitFor("Copy", &text));
    EXPECT_EQ(text, Ansi(u8"{\"szText\":\"剪贴板内容\"}"));
    ASSERT_EQ(Call("AdbShell", "{\"adbCmd\":\"shell\",\"cmd\":\"echo hi\"}"), kPassed);
    ASSERT_TRUE(WaitFor("Shell", &text));
    EXPECT_EQ(text, "{\"msg\":\"hi\"}");
    // The phone fetches a pushed file from its address; nothing answers at this one.
    ASSERT_EQ(Call("AdbPush",
                   "{\"adbCmd\":\"push\",\"desPath\":\"/sdcard/a.txt\",\"obsUrl\":\"http://127.0.0.1:1/a\"}"),
              kPassed);
    ASSERT_TRUE(WaitFor("Transfer", &text));
    EXPECT_EQ(
        text,
        "{\"adbCmd\":\"push\",\"result\":\"fail: cannot fetch http://127.0.0.1:1/a\",\"desPath\":\"/sdcard/"
        "a.txt\",\"obsUrl\":\"http://127.0.0.1:1/a\"}");
}

// GET over a plain socket: the status line and the body.
bool HttpGet(const std::string& url, std::string* status, std::string* body) {
    std::string host;
    uint16_t port = 0;
    const std::string prefix = "http://";
    // Only plain http URLs are handled; anything else returns false before any connection.
    if (url.compare(0, prefix.size(), prefix) != 0) return false;
    const size_t slash = url.find('/', prefix.size());
    // host:port is the text between the scheme and the first slash after it.
    if (!standin::ParseHostPort(url.substr(prefix.size(), slash - prefix.size()), &host, &port)) return false;
    int error = 0;
    standin::SocketHandle s = standin::ConnectTcp(host, port, 5000, &error);
    // HTTP/1.0 without keep-alive lets the loop below read until the server closes the connection.
    const std::string request = "GET " + url.substr(slash) + " HTTP/1.0\r\n\r\n";
    if (!s.valid() || !standin::SendAll(s.get(), request.data(), request.size())) return false;
    std::string response;
    char chunk[4096];
    int n;
    while ((n = recv(s.get(), chunk, sizeof(chunk), 0)) > 0) response.append(chunk, static_cast<size_t>(n));
    // A response without the blank line after the headers counts as failure. The status is the
    // first line and the body is everything after the blank line.
    const size_t split = response.find("\r\n\r\n");
    if (split == std::string::npos) return false;
    *status = response.substr(0, response.find("\r\n"));
    *body = response.substr(split + 4);
    return true;
}

// For each pulled path, Transfer must report ok with an obsUrl that serves the file over HTTP. The
// text file starts with a line naming its path, and the .png file starts with the PNG signature
// bytes.
TEST_F(MediaTest, PulledFilesAreOfferedAtAnAddress) {
    Connect();
    struct Case {
        const char* desPath;
        const char* startsWith;
    } cases[] = {{"/sdcard/notes.txt", "simulated phone file /sdcard/notes.txt"},
                 {"/sdcard/DCIM/shot.png", "\x89PNG"}};
    for (const Case& c : cases) {
        ClearReceived();
        ASSERT_EQ(Call("AdbPull", std::string("{\"adbCmd\":\"pull\",\"desPath\":\"") + c.desPath + "\"}"),
                  kPassed);
        std::string text;
        ASSERT_TRUE(WaitFor("Transfer", &text));
        cJSON* j = cJSON_Parse(text.c_str());
        EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItem(j, "result")), "ok");
        const std::string url = cJSON_GetStringValue(cJSON_GetObjectItem(j, "obsUrl"));
        cJSON_Delete(j);
        std::string status, body;
        ASSERT_TRUE(HttpGet(url, &status, &body)) << url;
        EXPECT_EQ(status, "HTTP/1.0 200 OK");
        EXPECT_EQ(body.compare(0, strlen(c.startsWith), c.startsWith), 0) << c.desPath;
        // Another path on the same server is not there.
        ASSERT_TRUE(HttpGet(url + "x", &status, &body));
        EXPECT_EQ(status, "HTTP/1.0 404 Not Found");
    }
}

// Both picture requests must yield a PNG file whose size equals the request's nWidth and nHeight,
// reported through that function's own callback.
TEST_F(MediaTest, ScreenshotsAndPreviewPicturesArePngFilesOfTheAskedSize) {
    Connect();
    struct Case {
        const char* fn;
        const char* event;
        int width, height;
    } cases[] = {{"GetVideoModeCutPng", "VideoCut", 720, 1280}, {"GetPngModeCutPng", "Preview", 450, 800}};
    for (const Case& c : cases) {
        ClearReceived();
        const std::string request = "{\"nOrderID\":4321,\"nWidth\":" + std::to_string(c.width) +
                                    ",\"nHeight\":" + std::to_string(c.height) + "}";
        ASSERT_EQ(Call(c.fn, request), kPassed);
        std::string text;
        ASSERT_TRUE(WaitFor(c.event, &text, 10000)) << c.fn;
        cJSON* j = cJSON_Parse(text.c_str());
        cJSON* path = cJSON_GetObjectItem(j, "szScreenCutPngPath");
        ASSERT_TRUE(cJSON_IsString(path)) << text;
        // The first MultiByteToWideChar call counts the characters including the terminating zero,
        // the second fills them in, and the resize drops that zero.
        const std::wstring wide = [&] {
            std::string ansi = path->valuestring;
            int n = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, nullptr, 0);
            std::wstring w(static_cast<size_t>(n), L'\0');
            MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, &w[0], n);
            w.resize(wcslen(w.c_str()));
            return w;
        }();
        cJSON_Delete(j);
        int width = 0, height = 0;
        ASSERT_TRUE(PngSize(wide, &width, &height)) << text;
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // A copy is saved in the output folder as standins_ plus the event name plus .png; the
        // result of CopyFileW is not checked.
        CopyFileW(wide.c_str(), (OutputFolder() + L"standins_" + Widen(c.event) + L".png").c_str(), FALSE);
    }
}

// After the phone drops the control channel, the library must report error code 1046 through
// ErrLog and refuse later calls.
TEST_F(MediaTest, LostChannelIsReportedAndLaterCallsAreDropped) {
    Connect();
    ASSERT_NE(Phone().Command("drop control").find("true"), std::string::npos);
    std::string text;
    ASSERT_TRUE(WaitFor("ErrLog", &text));
    cJSON* j = cJSON_Parse(text.c_str());
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItem(j, "szErrCode")), "1046");
    cJSON_Delete(j);
    EXPECT_NE(Call("OnKeyBack", "{}"), kPassed);
}

// With no listener on the port, InitControl still passes. The failure arrives later as ErrLog code
// 1043, and no Connected event follows.
TEST_F(MediaTest, UnreachablePhoneIsReportedAsAnError) {
    launch_ = LaunchText(UnusedPort());
    ASSERT_EQ(Call("InitControl", launch_), kPassed);
    std::string text;
    ASSERT_TRUE(WaitFor("ErrLog", &text));
    cJSON* j = cJSON_Parse(text.c_str());
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItem(j, "szErrCode")), "1043");
    cJSON_Delete(j);
    EXPECT_EQ(CountOf("Connected"), 0u);
}

// After UnInitControl, the phone's later rotation and close events must reach no callback. The 300
// ms pause gives any stray callback time to be recorded before the counts are read.
TEST_F(MediaTest, ClosedChannelNoLongerCallsBack) {
    Connect();
    const unsigned long long since = Phone().LastCall();
    ASSERT_EQ(Call("UnInitControl", launch_), kPassed);
    EXPECT_TRUE(Phone().WaitCall("UnInitControl", since, nullptr));
    Phone().Command("rotate 2");
    Phone().Command("close 4321");
    Sleep(300);
    EXPECT_EQ(CountOf("Resolution"), 0u);
    EXPECT_EQ(CountOf("VideoClose"), 0u);
    EXPECT_EQ(CountOf("ErrLog"), 0u) << "closing on purpose is no error";
    EXPECT_NE(Call("OnKeyBack", "{}"), kPassed);
}

// Null, an empty text, non-JSON, an object without a host, a non-string host, a host without a
// port, port 99999 and a JSON array must each be refused, as must null for OnTouchEvent and
// SetMicInput. After a real connection, a text that is not JSON is forwarded unchanged.
TEST_F(MediaTest, BadArgumentsAreRefusedWithoutHarm) {
    media_text_fn init = Fn("InitControl");
    ASSERT_NE(init, nullptr);
    EXPECT_NE(std::string(init(nullptr)), kPassed);
    const char* launches[] = {"",
                              "not json",
                              "{}",
                              "{\"szDeviceTcpHost\":5}",
                              "{\"szDeviceTcpHost\":\"127.0.0.1\"}",
                              "{\"szDeviceTcpHost\":\"127.0.0.1:99999\"}",
                              "[1,2]"};
    for (const char* text : launches) EXPECT_NE(Call("InitControl", text), kPassed) << text;
    EXPECT_NE(std::string(Fn("OnTouchEvent")(nullptr)), kPassed);
    EXPECT_NE(std::string(Fn("SetMicInput")(nullptr)), kPassed);
    // A connected channel takes texts that are not JSON as they are.
    Connect();
    const unsigned long long since = Phone().LastCall();
    EXPECT_EQ(Call("OnInputText", "plain \"quoted\" text\n"), kPassed);
    std::string text;
    ASSERT_TRUE(Phone().WaitCall("OnInputText", since, &text));
    EXPECT_EQ(text, "plain \"quoted\" text\n");
}

}  // namespace
