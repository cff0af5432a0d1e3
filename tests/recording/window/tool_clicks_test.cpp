// The tool column's clicks: the shared rate limit of preview and refresh, the sync switch, and
// the tools that depend on the user's rights (scan, shake, ROOT), as the parent client stand-in
// and the statistics program see them.
#include <gtest/gtest.h>

#include <cstdint>

#include "common/message_box.h"
#include "common/message_tip.h"
#include "screen/tool_messages.h"
#include "screen/tool_pacing.h"
#include "window_fixture.h"

using namespace window_test;

namespace {

// The fixture replaces the pacing tick source with now_, so a test sets time by hand. The rate
// limit is reset on both sides, and TearDown also takes any pending selection reset so nothing
// leaks into the next test.
class HandClock : public ::testing::Test {
protected:
    void SetUp() override {
        tool_pacing::ResetRateLimit();
        tool_pacing::SetTickSource([this] { return now_; });
    }
    void TearDown() override {
        tool_pacing::SetTickSource(nullptr);
        tool_pacing::ResetRateLimit();
        tool_pacing::TakeSelectionReset();
    }
    // The start value of 100000 is far from the tick-count wrap; the wrap test sets its own value.
    uint32_t now_ = 100000;
};

std::string TipText() {
    return CMessageTip::Instance()->GetTipText();
}

// The preview switch and refresh both send 8334, so counting 8334 messages counts the restarts.
size_t CountRestarts(const std::vector<spine_test::ParentMessage>& messages) {
    size_t n = 0;
    for (const auto& m : messages) n += m.message == 8334u;
    return n;
}

}  // namespace

TEST_F(HandClock, PreviewClicksLessThanThreeSecondsApartAreRefused) {
    Window w;
    ASSERT_TRUE(w.Selected("pngbtn"));  // nPngMode 0
    const size_t parent = ParentCount();
    const size_t stats = StatLogSize();
    w.Click("pngbtn");
    EXPECT_EQ(w.Dlg().Params().nPngMode, 1);
    EXPECT_EQ(w.Text("pngbtn"), "结束预览");
    EXPECT_FALSE(w.Selected("pngbtn"));
    EXPECT_TRUE(w.Dlg().RestartPending());
    auto sent = WaitParentMessages(parent, 1);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message, 8334u);
    EXPECT_EQ(sent[0].wParam, 7u);
    // The accepted click sends one 8334 with wParam 7 and the order id 123456 as lParam.
    EXPECT_EQ(sent[0].lParam, 123456);
    EXPECT_TRUE(WaitStatCode(stats, "100001"));

    const int64_t activity = 1000;
    // A known activity time shows that the refused click below leaves it untouched.
    w.Dlg().SetLastActivity(activity);
    // 2000 ms after the accepted click is still inside the 3000 ms limit.
    now_ += 2000;
    w.Click("pngbtn");
    EXPECT_EQ(TipText(), "操作过于频繁，请稍等片刻");
    EXPECT_EQ(w.Dlg().Params().nPngMode, 1);
    EXPECT_FALSE(w.Selected("pngbtn")) << "the switch returns to its former state";
    EXPECT_EQ(w.Dlg().LastActivity(), activity) << "a refused click is no activity";
    HideMessageTip();

    // Refresh shares the limit with the preview switch.
    w.Click("restartbtn");
    EXPECT_EQ(TipText(), "操作过于频繁，请稍等片刻");
    Pump(300);
    // The refused refresh sent nothing, so only the first restart was counted.
    EXPECT_EQ(CountRestarts(ParentMessagesFrom(parent)), 1u);
    HideMessageTip();

    now_ += 1000;  // 3000 ms after the accepted click
    w.Click("restartbtn");
    // The limit runs from the accepted click and refused clicks do not extend it. At 3000 ms the
    // click is accepted and no tip appears.
    EXPECT_EQ(TipText(), "");
    EXPECT_GT(w.Dlg().LastActivity(), activity);
    sent = WaitParentMessages(parent, 2);
    EXPECT_EQ(CountRestarts(sent), 2u);
    EXPECT_TRUE(WaitStatCode(stats, "100005"));
}

TEST_F(HandClock, TheRateLimitHoldsAcrossTheWrapOfTheTickCount) {
    // 0xFFFFFF00 plus 0x200 wraps to 0x100. The unsigned difference is still 512 ms, below 3000,
    // so the second click is refused.
    now_ = 0xFFFFFF00u;
    Window w;
    w.Click("restartbtn");  // accepted
    now_ += 0x200;          // wrapped, 512 ms later
    w.Click("restartbtn");
    EXPECT_EQ(TipText(), "操作过于频繁，请稍等片刻");
    HideMessageTip();
}

TEST(ToolClicks, SyncSwitchFollowsTheSelectionBeforeTheClick) {
    // With nShowMult 2, sync runs, the switch is selected and the screenshot button is hidden.
    // Each click flips both.
    Window w(std::map<std::string, std::string>{{"nShowMult", "2"}});
    EXPECT_EQ(w.Text("multbtn"), "暂停同步");
    EXPECT_FALSE(w.Visible("snopshotbtn"));
    const size_t stats = StatLogSize();
    w.Click("multbtn");  // selected before the click: sync paused
    EXPECT_EQ(w.Dlg().Params().nShowMult, 1);
    EXPECT_EQ(w.Text("multbtn"), "启动同步");
    EXPECT_TRUE(w.Visible("snopshotbtn"));
    EXPECT_TRUE(WaitStatCode(stats, "100004"));
    w.Click("multbtn");
    EXPECT_EQ(w.Dlg().Params().nShowMult, 2);
    EXPECT_EQ(w.Text("multbtn"), "暂停同步");
    EXPECT_FALSE(w.Visible("snopshotbtn"));
    EXPECT_TRUE(WaitStatCode(stats, "100003"));
}

TEST(ToolClicks, RightsDecideWhatReachesTheParent) {
    // The start of a service request whose data field holds escaped JSON; each case appends its
    // own service code.
    const std::string escapedCode = "{\"nOrderID\":123456,\"data\":\"{\\\"ServiceCode\\\":\\\"";
    const struct {
        const char* button;
        const char* right;
        const char* rightValue;
        const char* showMult;
        unsigned message;
        uint64_t dwData;  // for WM_COPYDATA
        std::string bytes;
        const char* stat;
    } cases[] = {
        {"scanbtn", "nScanQRUser", "0", "0", WM_COPYDATA, 4000, escapedCode + "ESYS\\\"}\"}", "1000010"},
        {"exscanbtn", "nScanQRUser", "1", "2", WM_COPYDATA, 3000,
         "{\"szFun\":\"FunOpenScanQRUI\",\"nOrderID\":123456,\"szDeviceTcpHost\":\"longtcp\"}", "1000010"},
        {"shakebtn", "nShakeUser", "0", "2", WM_COPYDATA, 4000, escapedCode + "EYYY\\\"}\"}", "100011"},
        {"exshakebtn", "nShakeUser", "1", "2", WM_COPYDATA, 3000,
         "{\"szFun\":\"FunShack\",\"nOrderID\":123456,\"szDeviceTcpHost\":\"longtcp\",\"szDevName\":"
         "\"phone7\"}",
         "100011"},
        {"rootbtn", "nRootUser", "0", "0", WM_COPYDATA, 4000, escapedCode + "NROOT\\\"}\"}", "100020"},
        {"exrootbtn", "nRootUser", "1", "0", 8339, 0, "", "100020"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.right + "=" + c.rightValue);
        // Without the right, a tool sends WM_COPYDATA 4000 with a service request; with it, the
        // tool sends WM_COPYDATA 3000 with a direct message. ROOT with the right sends 8339
        // instead. nIsRoot 0 is why both root switches must end unselected.
        Window w({{c.right, c.rightValue}, {"nShowMult", c.showMult}, {"nIsRoot", "0"}});
        const size_t parent = ParentCount();
        const size_t stats = StatLogSize();
        // Zero activity lets the later check show that the click set a newer time.
        w.Dlg().SetLastActivity(0);
        w.Click(c.button);
        const auto sent = WaitParentMessages(parent, 1);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].message, c.message);
        if (c.message == WM_COPYDATA) {
            EXPECT_EQ(sent[0].dwData, c.dwData);
            EXPECT_EQ(sent[0].bytes, c.bytes);
        } else {
            EXPECT_EQ(sent[0].wParam, 123456u);
            EXPECT_EQ(sent[0].lParam, 1);
        }
        EXPECT_GT(w.Dlg().LastActivity(), 0);
        EXPECT_TRUE(WaitStatCode(stats, c.stat));
        // ROOT belongs to the parent client: the switch snaps back to "nIsRoot".
        EXPECT_FALSE(w.Selected("rootbtn"));
        EXPECT_FALSE(w.Selected("exrootbtn"));
        Pump(100);
        // After 100 ms more of pumping, still exactly one message has reached the parent.
        EXPECT_EQ(ParentMessagesFrom(parent).size(), 1u) << "one message per click, one way only";
    }
}

TEST(ToolMessages, TextsAreExact) {
    EXPECT_EQ(BuildScreenshotRequest(123456, "10.0.0.8:9100"),
              "{\"nOrderID\":123456,\"nWidth\":720,\"nHeight\":1280,\"szDeviceTcpHost\":\"10.0.0.8:9100\"}");
    // An order id of -1 is printed as 4294967295, so it is formatted as an unsigned 32-bit value.
    // The quote in the device name is escaped.
    EXPECT_EQ(BuildShakeMessage(-1, "a\"b"),
              "{\"szFun\":\"FunShack\",\"nOrderID\":4294967295,\"szDeviceTcpHost\":\"longtcp\",\"szDevName\":"
              "\"a\\\"b\"}");
    EXPECT_EQ(BuildServiceRequest(7, kServiceCodeRoot),
              "{\"nOrderID\":7,\"data\":\"{\\\"ServiceCode\\\":\\\"NROOT\\\"}\"}");
}

TEST_F(HandClock, EveryButtonReportsItsUsageCodeAndCountsAsActivity) {
    // The phone keys, the volume keys, "more" in landscape and the preview switch both ways; each
    // click is the only one of its kind between two marks of the statistics log, and each is
    // input that keeps the idle prompt away.
    Window w;
    w.Dlg().SetOrientation(0);  // landscape: "more" is the column's way to the extra buttons
    Pump(50);
    struct Case {
        const char* button;
        const char* code;
    };
    const Case cases[] = {
        {"returnbtn", "100022"},   {"homebtn", "100023"},       {"progressbtn", "100024"},
        {"volumeupbtn", "100006"}, {"volumedownbtn", "100007"}, {"menubtn", "100021"},
        {"pngbtn", "100001"},      {"pngbtn", "100002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.code);
        now_ += 5000;  // clear of the preview switch's rate limit
        const size_t stats = StatLogSize();
        w.Dlg().SetLastActivity(0);
        // "pngbtn" appears twice: the first click turns preview on and the second turns it off,
        // each with its own code.
        w.Click(c.button);
        EXPECT_GT(w.Dlg().LastActivity(), 0) << "the click refreshes the activity time";
        EXPECT_TRUE(WaitStatCode(stats, c.code));
        const std::vector<std::string> codes = StatCodesFrom(stats);
        ASSERT_FALSE(codes.empty());
        // The first code after the mark must be this button's, so a stray earlier code fails the
        // case.
        EXPECT_EQ(codes.front().substr(0, codes.front().find(' ')), c.code);
    }
}
