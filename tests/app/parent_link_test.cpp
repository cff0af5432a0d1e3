// The outbound queue and the direct report, received by the parent client stand-in running as a
// process of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/msg_queue.h"
#include "common/parent_link.h"
#include "process_support.h"

using namespace spine_test;

namespace {

// A window on a thread of its own standing in for the controller: records the WM_CLOSE it gets.
class FakeController : public IParentLinkOwner {
public:
    // Starts the window thread and spins until Run has stored the handle, so ControllerWindow
    // never returns null once construction ends.
    FakeController() {
        thread_ = std::thread([this] { Run(); });
        while (hwnd_.load() == nullptr) Sleep(1);
    }
    // WM_APP + 9 makes Proc destroy the window and post a quit, which ends Run's message loop so
    // the join returns.
    ~FakeController() override {
        PostMessageA(hwnd_, WM_APP + 9, 0, 0);
        thread_.join();
    }
    HWND ControllerWindow() const override { return hwnd_; }
    // The queue cases below expect these two values, 7 and 123456, as the wParam and lParam of the
    // kinds that carry ids.
    void CurrentIds(int& nWinID, int& nOrderID) const override {
        nWinID = 7;
        nOrderID = 123456;
    }
    int closes() const { return closes_; }
    WPARAM lastCloseWParam() const { return lastClose_; }

private:
    // GWLP_USERDATA is still zero for messages sent during CreateWindowA, so self is null and
    // those go to DefWindowProcA. WM_CLOSE is counted and answered with 0 rather than passed on,
    // so the window survives and a second close would be counted too.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        FakeController* self = reinterpret_cast<FakeController*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (self != nullptr && message == WM_CLOSE) {
            self->lastClose_ = wParam;
            ++self->closes_;
            return 0;
        }
        if (message == WM_APP + 9) {
            DestroyWindow(hwnd);
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    void Run() {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = Proc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "TestControllerWnd";
        RegisterClassA(&windowClass);
        HWND hwnd =
            CreateWindowA("TestControllerWnd", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        // The back pointer is stored before hwnd_ is published, so every WM_CLOSE sent after
        // construction finds self.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        hwnd_ = hwnd;
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
    }
    std::thread thread_;
    // These are atomic because the test thread reads them while Run and Proc write them on the
    // window thread.
    std::atomic<HWND> hwnd_{nullptr};
    std::atomic<int> closes_{0};
    std::atomic<WPARAM> lastClose_{0};
};

std::string LogPath(const char* name) {
    return FreshFolder(name) + "parent.log";
}

}  // namespace

TEST(ParentLink, EveryQueueKindReachesTheParentExactly) {
    ParentStandin parent(LogPath("kinds"));
    ASSERT_TRUE(parent.Start("--no-reply"));
    FakeController controller;
    const uint64_t hwnd = reinterpret_cast<uint64_t>(controller.ControllerWindow());
    // One expected delivery per posted kind: the message and its wParam, then either the copied
    // bytes with dwData or, when hasData is false, the lParam.
    struct Case {
        int kind;
        std::string text;
        unsigned message;
        uint64_t wParam;
        int64_t lParam;
        bool hasData;
        uint64_t dwData;
    };
    // Kinds 1 and 2 arrive as WM_COPYDATA from the controller window with dwData 3000 and 4000.
    // The other kinds arrive as plain messages whose text is not sent, except kind 0, whose text
    // "1" becomes the lParam. The empty text and the raw non-ASCII bytes show that kind 1 copies
    // any byte string as it is.
    const Case cases[] = {
        {1, "{\"a\":1}", WM_COPYDATA, hwnd, 0, true, 3000},
        {2, "{\"nOrderID\":123456,\"data\":\"{\\\"ServiceCode\\\":\\\"ESYS\\\"}\"}", WM_COPYDATA, hwnd, 0,
         true, 4000},
        {1, "", WM_COPYDATA, hwnd, 0, true, 3000},
        {1, "中文\x01\xff", WM_COPYDATA, hwnd, 0, true, 3000},
        {3, "ignored", 8334, 7, 123456, false, 0},
        {4, "", 8339, 123456, 1, false, 0},
        {5, "", 8341, 0, 0, false, 0},
        {6, "", 8342, 0, 0, false, 0},
        {7, "", 8345, 123456, 0, false, 0},
        {0, "1", 8328, 7, 1, false, 0},
    };
    {
        // The queue lives only in this block, and the wait for all ten runs inside it, because
        // items still queued when the queue is destroyed are dropped.
        CMsgQueue queue(controller);
        for (const Case& c : cases) queue.PostToParent(c.kind, c.text);
        ASSERT_TRUE(parent.WaitForMessages(10, 10000));
    }
    const std::vector<ParentMessage> got = parent.Messages();
    ASSERT_EQ(got.size(), 10u);
    // Comparing by index also checks that deliveries keep the posting order.
    for (size_t i = 0; i < got.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " case " + std::to_string(i));
        EXPECT_EQ(got[i].message, c.message);
        EXPECT_EQ(got[i].wParam, c.wParam);
        EXPECT_EQ(got[i].hasData, c.hasData);
        if (c.hasData) {
            EXPECT_EQ(got[i].dwData, c.dwData);
            EXPECT_EQ(got[i].bytes, c.text);  // the text without its terminating zero
        } else {
            EXPECT_EQ(got[i].lParam, c.lParam);
        }
    }
    // Kind 0 closes the controller afterwards, with wParam 1.
    for (int i = 0; i < 200 && controller.closes() == 0; ++i) Sleep(10);
    EXPECT_EQ(controller.closes(), 1);
    EXPECT_EQ(controller.lastCloseWParam(), 1u);
}

// Kinds 9, -1 and 8 send nothing; the single delivery is the close notice, whose lParam 0 comes
// from the text "0".
TEST(ParentLink, UnknownKindsAreDroppedAndCloseReasonZeroIsSent) {
    ParentStandin parent(LogPath("unknown"));
    ASSERT_TRUE(parent.Start("--no-reply"));
    FakeController controller;
    {
        CMsgQueue queue(controller);
        queue.PostToParent(9, "{\"x\":9}");
        queue.PostToParent(-1, "{\"x\":-1}");
        queue.PostToParent(8, "{\"x\":8}");
        queue.PostToParent(0, "0");
        ASSERT_TRUE(parent.WaitForMessages(1, 5000));
        // Keeps the queue alive a little longer, so any stray delivery lands before the count.
        Sleep(200);
    }
    const std::vector<ParentMessage> got = parent.Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, 8328u);
    EXPECT_EQ(got[0].lParam, 0);
}

TEST(ParentLink, CloseNoticeClosesTheControllerEvenWithoutAParent) {
    // A parent window anywhere on the desktop would defeat the no-parent path this checks.
    ASSERT_EQ(parent_link::FindParentWindow(), nullptr);
    FakeController controller;
    CMsgQueue queue(controller);
    queue.PostToParent(0, "0");
    for (int i = 0; i < 300 && controller.closes() == 0; ++i) Sleep(10);
    EXPECT_EQ(controller.closes(), 1);
    EXPECT_EQ(controller.lastCloseWParam(), 1u);
}

// Hang(3000) keeps the parent unresponsive while 50 items are posted; posting must return at once,
// and all items must still arrive in order later.
TEST(ParentLink, BusyParentGetsItemsInOrderAndNeverHoldsTheSender) {
    ParentStandin parent(LogPath("busy"));
    ASSERT_TRUE(parent.Start("--no-reply"));
    FakeController controller;
    CMsgQueue queue(controller);
    ASSERT_TRUE(parent.Hang(3000));
    const uint64_t start = NowMs();
    for (int i = 0; i < 50; ++i) queue.PostToParent(1, "{\"seq\":" + std::to_string(i) + "}");
    const uint64_t postingMs = NowMs() - start;
    // Waiting for the parent would take its whole 3 s hang; the bound below it leaves room for a
    // busy machine's scheduling.
    EXPECT_LT(postingMs, 1000u) << "PostToParent waited for the parent";

    // The controller window keeps answering while the worker is stuck on the parent.
    DWORD_PTR result = 0;
    // SendMessageTimeoutA returns only once the controller thread has handled WM_NULL, so answerMs
    // shows how long that thread was held.
    const uint64_t askStart = NowMs();
    ASSERT_NE(SendMessageTimeoutA(controller.ControllerWindow(), WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result),
              0);
    const uint64_t answerMs = NowMs() - askStart;
    EXPECT_LT(answerMs, 1000u) << "the controller window waited for the parent";
    // Confirms that both timings were taken while the parent still hung.
    EXPECT_TRUE(parent.Messages().empty()) << "the parent was expected to be busy still";

    ASSERT_TRUE(parent.WaitForMessages(50, 10000));
    const std::vector<ParentMessage> got = parent.Messages();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(got[i].bytes, "{\"seq\":" + std::to_string(i) + "}");
    RecordProperty("post_50_items_ms", std::to_string(postingMs));
    RecordProperty("controller_answer_ms_while_parent_hung", std::to_string(answerMs));
    printf("[measured] 50 posts while the parent is hung: %llu ms; controller answered in %llu ms\n",
           static_cast<unsigned long long>(postingMs), static_cast<unsigned long long>(answerMs));
}

TEST(ParentLink, ItemsQueuedAtDestructionAreDroppedUnsent) {
    ParentStandin parent(LogPath("drop"));
    ASSERT_TRUE(parent.Start("--no-reply"));
    FakeController controller;
    ASSERT_TRUE(parent.Hang(1500));
    {
        CMsgQueue queue(controller);
        queue.PostToParent(5, "");  // the worker blocks on this one
        // Gives the worker time to take kind 5 and block on the hung parent before 6 and 7 queue
        // behind it.
        Sleep(100);
        queue.PostToParent(6, "");  // still queued when the queue goes
        queue.PostToParent(7, "");
        // the destructor waits for the worker, which finishes the message in hand only
    }
    // A wrongly sent 6 or 7 would arrive during this wait and show in the count.
    Sleep(300);
    const std::vector<ParentMessage> got = parent.Messages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, 8341u);
}

TEST(ParentLink, DirectReportCarriesTheLaunchObjectWithTheActionCodeAndItsZeroByte) {
    const std::string launch = "{\"nWinID\":7, \"nOrderID\":5,\"szDevName\":\"p\\u4e2d\",\"x\":1.5}";
    EXPECT_EQ(
        parent_link::BuildDirectReportText(launch, 8002),
        "{\"nWinID\":7,\"nOrderID\":5,\"szDevName\":\"p\xe4\xb8\xad\",\"x\":1.5,\"inActionCode\":8002}");
    EXPECT_EQ(parent_link::BuildDirectReportText("not json", 8002), "");
    EXPECT_FALSE(parent_link::SendDirectReport(launch, 8002)) << "no parent is running";

    ParentStandin parent(LogPath("direct"));
    ASSERT_TRUE(parent.Start("--no-reply"));
    EXPECT_TRUE(parent_link::SendDirectReport(launch, 102));
    ASSERT_TRUE(parent.WaitForMessages(1, 5000));
    const ParentMessage got = parent.Messages()[0];
    EXPECT_EQ(got.message, static_cast<unsigned>(WM_COPYDATA));
    EXPECT_EQ(got.wParam, 0u);
    EXPECT_EQ(got.dwData, 2000u);
    // Unlike queue kinds 1 and 2, the direct report goes out with wParam 0 and dwData 2000, and it
    // includes the terminating zero byte.
    EXPECT_EQ(got.bytes, parent_link::BuildDirectReportText(launch, 102) + std::string(1, '\0'));
}

TEST(ParentLink, DirectReportGivesUpOnAHungParent) {
    ParentStandin parent(LogPath("direct_hung"));
    ASSERT_TRUE(parent.Start("--no-reply"));
    ASSERT_TRUE(parent.Hang(4000));
    const uint64_t start = NowMs();
    // The parent hangs longer than the send's 2 s timeout, so the call must give up and return
    // false.
    EXPECT_FALSE(parent_link::SendDirectReport("{\"a\":1}", 8002));
    const uint64_t waited = NowMs() - start;
    // At most the 2 s timeout; less when the system already counts the parent as hung.
    EXPECT_LT(waited, 2500u);
    printf("[measured] direct report to a hung parent returned after %llu ms\n",
           static_cast<unsigned long long>(waited));
}
