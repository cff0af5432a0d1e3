// The stream player, loaded by name like the program loads it, against the simulated phone.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "interfaces/player_api.h"
#include "protocol/net_io.h"
#include "standins_env.h"
#include "bind_function.h"
#include "window_pixels.h"

namespace {

// Holds the player library's module and its entry points. Every pointer stays null until Load
// binds it by its exported name.
struct PlayerLibrary {
    HMODULE module = nullptr;
    player_init_fn init = nullptr;
    player_destory_fn destory = nullptr;
    player_set_error_callback_fn setError = nullptr;
    player_set_log_callback_fn setLog = nullptr;
    player_open_tcp_fn open = nullptr;
    player_play_fn play = nullptr;
    player_close_fn close = nullptr;
    player_setrect_fn setRect = nullptr;
    player_setrotateflag_fn setRotate = nullptr;
    player_getparam_fn getParam = nullptr;

    bool Load() {
        // Load runs once per suite, from SetUpTestSuite, so the module handle is taken a single
        // time for all tests.
        module = LoadLibraryA(PLAYER_DLL_NAME);
        if (!module) return false;
        init = Bind<player_init_fn>(module, "player_init");
        destory = Bind<player_destory_fn>(module, "player_destory");
        setError = Bind<player_set_error_callback_fn>(module, "player_set_error_callback");
        setLog = Bind<player_set_log_callback_fn>(module, "player_set_log_callback");
        open = Bind<player_open_tcp_fn>(module, "player_open_tcp");
        play = Bind<player_play_fn>(module, "player_play");
        close = Bind<player_close_fn>(module, "player_close");
        setRect = Bind<player_setrect_fn>(module, "player_setrect");
        setRotate = Bind<player_setrotateflag_fn>(module, "player_setrotateflag");
        getParam = Bind<player_getparam_fn>(module, "player_getparam");
        // Succeeds only when all ten functions were found. A library missing any one of them fails
        // the suite, even though the pointers that did bind stay set.
        return init && destory && setError && setLog && open && play && close && setRect && setRotate &&
               getParam;
    }
};

// One function-local instance is shared by every test. It is created on first use, so
// SetUpTestSuite must run Load before any test calls through it.
PlayerLibrary& Library() {
    static PlayerLibrary library;
    return library;
}

// One call to the error callback, with its two arguments kept in arrival order so tests can check
// both the sequence and the count.
struct ErrorReport {
    int code, kind;
};
// Guards both vectors, which the callbacks fill while the test thread reads or clears them.
std::mutex g_lock;
std::vector<ErrorReport> g_errors;
std::vector<std::string> g_logLines;

// Appends every report with no merging of repeats, so tests that expect exactly one report would
// see a duplicate.
void PLAYER_CALL OnError(int code, int kind) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_errors.push_back(ErrorReport{code, kind});
}
// Copies the text into a std::string at once, under the same lock as the error list.
void PLAYER_CALL OnLog(const char* text) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_logLines.push_back(text);
}
// Returns a copy taken under the lock, so the test can inspect it while callbacks keep arriving.
std::vector<ErrorReport> Errors() {
    std::lock_guard<std::mutex> hold(g_lock);
    return g_errors;
}

class PlayerTest : public ::testing::Test {
protected:
    // Runs once before the suite. init must return 0, and both callbacks stay registered for every
    // test that follows.
    static void SetUpTestSuite() {
        ASSERT_TRUE(Library().Load()) << "player.dll or one of its functions is missing";
        ASSERT_EQ(Library().init(), 0);
        Library().setError(OnError);
        Library().setLog(OnLog);
    }
    // Empties the error list so each test counts only its own reports. Log lines are kept across
    // tests.
    void SetUp() override {
        std::lock_guard<std::mutex> hold(g_lock);
        g_errors.clear();
    }
    // Closes only the handle stored in player_. It then puts the phone back to rotation 1 with
    // video unpaused, so the next test starts from portrait with frames flowing.
    void TearDown() override {
        if (player_) Library().close(player_);
        Phone().Command("rotate 1");
        Phone().Command("pause video off");
    }
    std::string VideoHost() { return "127.0.0.1:" + std::to_string(Phone().videoPort()); }
    // Opens the stream in the program's way: area in the unturned orientation, then the turn.
    void OpenAndPlay(TestWindow& window, bool portrait) {
        // The client size is read before opening because setRect needs it.
        RECT client;
        GetClientRect(window.hwnd(), &client);
        // open writes the connection's socket number into socket_. The last argument is the first
        // message, which the portrait test later finds in the phone's state.
        player_ = Library().open(VideoHost().c_str(), window.hwnd(), &socket_, "first|{\"sign\":\"x\"}");
        ASSERT_NE(player_, nullptr);
        // For portrait, width and height are swapped and the flag is set. A 360 x 640 window gives
        // setRect(..., 640, 360, 1, 0), then a turn of 3. Landscape passes the client size as is,
        // with flag 0 and turn 0.
        if (portrait)
            Library().setRect(player_, 0, 0, 0, client.bottom, client.right, 1, 0);
        else
            Library().setRect(player_, 0, 0, 0, client.right, client.bottom, 0, 0);
        Library().setRotate(player_, portrait ? 3 : 0);
        // play must return 0, or the test stops here.
        ASSERT_EQ(Library().play(player_), 0);
    }
    // Because getParam's result is ignored, a failed query reads as 0 frames drawn.
    int FramesDrawn() {
        int n = 0;
        Library().getParam(player_, PLAYER_PARAM_FRAMES_DRAWN, &n);
        return n;
    }
    // The window against the phone's own upright picture of the same size.
    void ExpectWindowShowsPhone(TestWindow& window, const wchar_t* name) {
        // Waits for three frames beyond the count at entry, so the capture shows a picture drawn
        // after any resize or setRect. Gives up after 5000 ms.
        const int start = FramesDrawn();
        ASSERT_TRUE(window.PumpUntil([&] { return FramesDrawn() >= start + 3; }, 5000))
            << "no new frames drawn";
        Pixels shown = CaptureClient(window.hwnd());
        const std::wstring expectedPath = ScratchFolder() + name + L"_phone.png";
        // Asks the phone to render its own upright screen at exactly the captured size, so the two
        // pictures can be compared pixel for pixel.
        ASSERT_NE(Phone()
                      .Command("screen " + Narrow(expectedPath) + " " + std::to_string(shown.width) + " " +
                               std::to_string(shown.height))
                      .find("true"),
                  std::string::npos);
        Pixels expected;
        ASSERT_TRUE(LoadPicture(expectedPath, &expected));
        // Both pictures go to the output folder so a failure can be inspected by eye.
        SavePng(shown, OutputFolder() + L"standins_" + name + L"_window.png");
        SavePng(expected, OutputFolder() + L"standins_" + name + L"_phone.png");
        const double same = MeanDifference(shown, expected);
        // Comparing with the capture turned 180 degrees tells an upright picture from an
        // upside-down one.
        const double turned = MeanDifference(Turn180(shown), expected);
        EXPECT_LT(same, 12.0) << "the window does not show the phone's screen";
        // Upright means the straight difference is under a third of the turned one. For example,
        // same = 4 needs turned > 12.
        EXPECT_LT(same * 3, turned) << "the picture is not upright";
    }

    // Null until a test opens a stream into it. TearDown closes whatever it holds.
    player_handle player_ = nullptr;
    int socket_ = 0;
};

TEST_F(PlayerTest, PortraitStreamIsDrawnUprightAndReportsItsGeometry) {
    TestWindow window(360, 640);
    OpenAndPlay(window, true);
    EXPECT_NE(socket_, 0);
    ASSERT_TRUE(window.PumpUntil([&] { return window.Saw(PLAYER_MSG_FIRST_FRAME); }, 10000));
    // The rect starts at -1 so any element getParam leaves unwritten fails the checks below.
    int width = 0, height = 0, rect[4] = {-1, -1, -1, -1};
    EXPECT_EQ(Library().getParam(player_, PLAYER_PARAM_VIDEO_WIDTH, &width), 0);
    EXPECT_EQ(Library().getParam(player_, PLAYER_PARAM_VIDEO_HEIGHT, &height), 0);
    // DRAW_RECT fills four ints: left, top, width, height. Here the picture fills the 360 x 640
    // window from its corner.
    EXPECT_EQ(Library().getParam(player_, PLAYER_PARAM_DRAW_RECT, rect), 0);
    // The phone streams landscape-shaped frames; turned, they fill the portrait window.
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[1], 0);
    EXPECT_EQ(rect[2], 360);
    EXPECT_EQ(rect[3], 640);
    ExpectWindowShowsPhone(window, L"portrait");
    // The first message reached the phone as given.
    cJSON* state = Phone().CommandJson("state");
    cJSON* first = cJSON_GetObjectItem(state, "firstMessages");
    bool found = false;
    for (int i = 0; i < cJSON_GetArraySize(first); ++i)
        found = found || std::string(cJSON_GetArrayItem(first, i)->valuestring) == "first|{\"sign\":\"x\"}";
    cJSON_Delete(state);
    EXPECT_TRUE(found);
    // A clean open and play must raise no error callback.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PlayerTest, LandscapePhoneIsDrawnUnturnedAndLetterboxedInAWiderWindow) {
    // The phone is turned before the stream opens, so the first frame already shows landscape
    // content.
    ASSERT_NE(Phone().Command("rotate 2").find("true"), std::string::npos);
    TestWindow window(800, 360);
    OpenAndPlay(window, false);
    ASSERT_TRUE(window.PumpUntil([&] { return window.Saw(PLAYER_MSG_FIRST_FRAME); }, 10000));
    int rect[4] = {};
    ASSERT_EQ(Library().getParam(player_, PLAYER_PARAM_DRAW_RECT, rect), 0);
    EXPECT_EQ(rect[2], 640);  // 16:9 in 800 x 360: 640 x 360, centred
    EXPECT_EQ(rect[3], 360);
    // The left edge is centred: (800 - 640) / 2 = 80.
    EXPECT_EQ(rect[0], 80);
    Pixels shown = CaptureClient(window.hwnd());
    // The bands beside the picture are black.
    EXPECT_EQ(shown.data[static_cast<size_t>(180) * 800 + 10], 0u);
    EXPECT_EQ(shown.data[static_cast<size_t>(180) * 800 + 790], 0u);
    // After the resize, setRect gets the new 640 x 360 size, so the picture fills the window
    // without bands and can be compared whole.
    window.Resize(640, 360);
    Library().setRect(player_, 0, 0, 0, 640, 360, 0, 0);
    ExpectWindowShowsPhone(window, L"landscape");
}

TEST_F(PlayerTest, UnreachableHostGivesNoHandleAndNoSocket) {
    TestWindow window(100, 100);
    // Starts at 77 so the test can see that a failed open writes 0 back.
    int socket = 77;
    const std::string host = "127.0.0.1:" + std::to_string(UnusedPort());
    EXPECT_EQ(Library().open(host.c_str(), window.hwnd(), &socket, ""), nullptr);
    EXPECT_EQ(socket, 0);
    // Malformed hosts: empty, no port, port 0, port above 65535, non-numeric port, no address.
    const char* bad[] = {"", "127.0.0.1", "127.0.0.1:0", "127.0.0.1:70000", "127.0.0.1:x1", ":5000"};
    for (const char* host : bad)
        EXPECT_EQ(Library().open(host, window.hwnd(), &socket, nullptr), nullptr) << host;
    // A reachable host is still refused without a window to draw into.
    EXPECT_EQ(Library().open(VideoHost().c_str(), nullptr, &socket, ""), nullptr) << "no window";
}

TEST_F(PlayerTest, UnknownHandlesAreRefusedAndLeaveValuesAlone) {
    int value = 0;
    int rect[4] = {};
    // 0x1234 is a handle open never returned. Every call given it must answer -1.
    player_handle bogus = reinterpret_cast<player_handle>(static_cast<intptr_t>(0x1234));
    EXPECT_EQ(Library().getParam(nullptr, PLAYER_PARAM_VIDEO_WIDTH, &value), -1);
    EXPECT_EQ(Library().getParam(bogus, PLAYER_PARAM_DRAW_RECT, rect), -1);
    // Refused queries leave their output untouched.
    EXPECT_EQ(value, 0);
    EXPECT_EQ(rect[2], 0);
    EXPECT_EQ(Library().play(bogus), -1);
    EXPECT_EQ(Library().close(bogus), -1);
    EXPECT_EQ(Library().setRect(bogus, 0, 0, 0, 10, 10, 0, 0), -1);
    EXPECT_EQ(Library().setRotate(nullptr, 1), -1);
    // A closed handle is unknown from then on.
    TestWindow window(100, 100);
    int socket = 0;
    player_handle p = Library().open(VideoHost().c_str(), window.hwnd(), &socket, "");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Library().close(p), 0);
    // A second close of the same handle fails, because the first one removed it.
    EXPECT_EQ(Library().close(p), -1);
}

TEST_F(PlayerTest, LostConnectionIsReportedAndPostedWithTheSocket) {
    TestWindow window(180, 320);
    OpenAndPlay(window, true);
    ASSERT_TRUE(window.PumpUntil([&] { return window.Saw(PLAYER_MSG_FIRST_FRAME); }, 10000));
    ASSERT_NE(Phone().Command("drop video").find("true"), std::string::npos);
    ASSERT_TRUE(window.PumpUntil([&] { return window.Saw(PLAYER_MSG_RECV_ERROR); }, 5000));
    for (const PostedMessage& m : window.messages()) {
        if (m.message == PLAYER_MSG_RECV_ERROR) {
            // The message carries in wParam the socket number that open reported.
            EXPECT_EQ(m.wParam, static_cast<WPARAM>(socket_));
        }
    }
    std::vector<ErrorReport> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].kind, PLAYER_KIND_STREAM);
    // Exactly one report comes from the stream kind, and either code is accepted for a dropped
    // connection.
    EXPECT_TRUE(errors[0].code == PLAYER_ERR_PEER_CLOSED || errors[0].code == PLAYER_ERR_RECV_FAILED);
}

TEST_F(PlayerTest, EndOfStreamIsPostedAndIsNoError) {
    TestWindow window(180, 320);
    OpenAndPlay(window, true);
    ASSERT_TRUE(window.PumpUntil([&] { return window.Saw(PLAYER_MSG_FIRST_FRAME); }, 10000));
    ASSERT_NE(Phone().Command("end video").find("true"), std::string::npos);
    ASSERT_TRUE(window.PumpUntil([&] { return window.Saw(PLAYER_MSG_PLAY_STATE); }, 5000));
    for (const PostedMessage& m : window.messages()) {
        if (m.message != PLAYER_MSG_PLAY_STATE) continue;
        // The play-state message is checked against this fixed wParam value and an lParam of 1.
        EXPECT_EQ(m.wParam, static_cast<WPARAM>(0x454E4420));
        EXPECT_EQ(m.lParam, 1);
    }
    // Pumps 200 ms more, so a late receive error would still be seen.
    window.Pump(200);
    EXPECT_FALSE(window.Saw(PLAYER_MSG_RECV_ERROR));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PlayerTest, PhoneFaultsReachTheErrorCallbackWithTheirCodeAndKind) {
    TestWindow window(180, 320);
    OpenAndPlay(window, true);
    ASSERT_TRUE(window.PumpUntil([&] { return window.Saw(PLAYER_MSG_FIRST_FRAME); }, 10000));
    // Each command is "fault <code> <kind>". The reports must arrive in the order sent, with the
    // hex code 0x2a parsed as 42.
    Phone().Command("fault 0x2a 0");
    Phone().Command("fault 1 8004");
    Phone().Command("fault -5 8003");
    ASSERT_TRUE(window.PumpUntil([&] { return Errors().size() >= 3; }, 5000));
    std::vector<ErrorReport> errors = Errors();
    EXPECT_EQ(errors[0].code, 0x2a);
    EXPECT_EQ(errors[0].kind, 0);
    EXPECT_EQ(errors[1].code, 1);
    EXPECT_EQ(errors[1].kind, 8004);
    EXPECT_EQ(errors[2].code, -5);
    EXPECT_EQ(errors[2].kind, 8003);
    // The stream goes on after a fault.
    const int before = FramesDrawn();
    EXPECT_TRUE(window.PumpUntil([&] { return FramesDrawn() > before; }, 3000));
}

TEST_F(PlayerTest, AStalledStreamIsReportedOnceAndPlaysOnWhenPicturesReturn) {
    // The stall time is set only around OpenAndPlay, so this player gets 300 ms and later tests do
    // not inherit it.
    SetEnvironmentVariableA("STANDIN_PLAYER_STALL_MS", "300");
    TestWindow window(180, 320);
    OpenAndPlay(window, true);
    SetEnvironmentVariableA("STANDIN_PLAYER_STALL_MS", nullptr);
    ASSERT_TRUE(window.PumpUntil([&] { return window.Saw(PLAYER_MSG_FIRST_FRAME); }, 10000));
    Phone().Command("pause video on");
    ASSERT_TRUE(window.PumpUntil([&] { return !Errors().empty(); }, 5000));
    window.Pump(800);  // more than two stall times: still one report
    std::vector<ErrorReport> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    // The single stall report has code 1 and the stalled kind. Resuming the video must bring new
    // frames without a receive error.
    EXPECT_EQ(errors[0].code, 1);
    EXPECT_EQ(errors[0].kind, PLAYER_KIND_STALLED);
    Phone().Command("pause video off");
    const int before = FramesDrawn();
    EXPECT_TRUE(window.PumpUntil([&] { return FramesDrawn() > before; }, 3000));
    EXPECT_FALSE(window.Saw(PLAYER_MSG_RECV_ERROR));
}

TEST_F(PlayerTest, NothingIsDrawnBeforePlay) {
    TestWindow window(180, 320);
    int socket = 0;
    player_ = Library().open(VideoHost().c_str(), window.hwnd(), &socket, "");
    ASSERT_NE(player_, nullptr);
    int received = 0;
    // Frames keep arriving before play: more than two are received while none are drawn and no
    // first-frame message is posted.
    ASSERT_TRUE(window.PumpUntil(
        [&] { return Library().getParam(player_, PLAYER_PARAM_FRAMES_RECV, &received) == 0 && received > 2; },
        5000));
    EXPECT_EQ(FramesDrawn(), 0);
    EXPECT_FALSE(window.Saw(PLAYER_MSG_FIRST_FRAME));
    Library().play(player_);
    EXPECT_TRUE(window.PumpUntil([&] { return window.Saw(PLAYER_MSG_FIRST_FRAME); }, 5000));
}

// A broken video server: accepts one player, reads its first message, sends `bytes`, and keeps
// the connection open until the test ends.
class BrokenServer {
public:
    // Listening on port 0 lets the system pick a free port, written to port_. The thread accepts
    // one connection and reads a 4-byte big-endian length, then that many bytes, before it sends
    // bytes_.
    explicit BrokenServer(const std::string& bytes) : bytes_(bytes) {
        int error = 0;
        listener_ = standin::ListenLoopback(0, &port_, &error);
        thread_ = std::thread([this] {
            client_.reset(accept(listener_.get(), nullptr, nullptr));
            uint8_t length[4];
            if (!standin::RecvAll(client_.get(), length, 4)) return;
            // For example, length bytes 00 00 00 05 make a 5-byte first message. A length of 0
            // skips the second read.
            std::string first(standin::GetBigEndian32(length), '\0');
            if (!first.empty()) standin::RecvAll(client_.get(), &first[0], first.size());
            standin::SendAll(client_.get(), bytes_.data(), bytes_.size());
        });
    }
    // Closing the listener before the join lets a thread still blocked in accept return, when no
    // player ever connected.
    ~BrokenServer() {
        listener_.reset();
        if (thread_.joinable()) thread_.join();
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    std::string bytes_;
    uint16_t port_ = 0;
    standin::SocketHandle listener_, client_;
    std::thread thread_;
};

// Builds a 16-byte record header: 4 magic bytes, the kind as big-endian, 4 zero bytes, and the
// size as big-endian. Header("VFRM", 1, 5) gives "VFRM" 00000001 00000000 00000005.
std::string Header(const char* magic, uint32_t kind, uint32_t size) {
    std::string h(magic, 4);
    uint8_t b[12] = {};
    standin::PutBigEndian32(b, kind);
    standin::PutBigEndian32(b + 8, size);
    return h + std::string(reinterpret_cast<char*>(b), 12);
}

TEST_F(PlayerTest, BrokenStreamsAreReportedAndNeverCrash) {
    struct Case {
        const char* name;
        std::string bytes;
        int code, kind;
        // Only records that break the stream post a receive error. A picture that fails to decode
        // is skipped with no message.
        bool posted;  // PLAYER_MSG_RECV_ERROR
    } cases[] = {
        {"wrong magic", Header("XFRM", 1, 10) + std::string(10, 'x'), PLAYER_ERR_BAD_RECORD, 0, true},
        {"unknown kind", Header("VFRM", 9, 0), PLAYER_ERR_BAD_RECORD, 0, true},
        {"oversized picture", Header("VFRM", 1, 0x7FFFFFFF), PLAYER_ERR_BAD_RECORD, 0, true},
        {"fault of the wrong size", Header("VFRM", 3, 4) + "abcd", PLAYER_ERR_BAD_RECORD, 0, true},
        {"picture that is no JPEG", Header("VFRM", 1, 5) + "hello", 1, PLAYER_KIND_FRAME_SKIPPED, false},
    };
    for (const Case& c : cases) {
        // SetUp is called by hand because one test body runs every case, and each case must count
        // only its own errors.
        SetUp();
        BrokenServer server(c.bytes);
        TestWindow window(100, 100);
        int socket = 0;
        player_handle p = Library().open(server.host().c_str(), window.hwnd(), &socket, "");
        ASSERT_NE(p, nullptr) << c.name;
        Library().play(p);
        ASSERT_TRUE(window.PumpUntil([&] { return !Errors().empty(); }, 5000)) << c.name;
        // The extra 100 ms would reveal a second report, since exactly one is expected.
        window.Pump(100);
        std::vector<ErrorReport> errors = Errors();
        EXPECT_EQ(errors.size(), 1u) << c.name;
        EXPECT_EQ(errors[0].code, c.code) << c.name;
        EXPECT_EQ(errors[0].kind, c.kind) << c.name;
        EXPECT_EQ(window.Saw(PLAYER_MSG_RECV_ERROR), c.posted) << c.name;
        // p is a local handle, not player_, so TearDown would not close it. Each case closes its
        // own before the server and window go away.
        EXPECT_EQ(Library().close(p), 0) << c.name;
    }
}

}  // namespace
