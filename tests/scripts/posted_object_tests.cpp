// Objects handed to a window with a posted message (common/window_post.h): taken once by the
// receiver, never as another type, freed when the post fails, and freed once the window went
// without taking them.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "common/window_post.h"
#include "report_window.h"

namespace {

using thread_test::ReportWindow;

constexpr UINT kObjectMessage = WM_APP + 90;

std::atomic<int> g_alive{0};

struct Counted {
    explicit Counted(std::string text) : text(std::move(text)) { ++g_alive; }
    ~Counted() { --g_alive; }
    std::string text;
};
struct OtherType {
    int value = 0;
};

// The objects of the messages a window got, taken as a receiver does.
MSG NextMessage(HWND window) {
    MSG msg = {};
    for (int i = 0; i < 1000 && !PeekMessageA(&msg, window, kObjectMessage, kObjectMessage, PM_REMOVE); ++i) Sleep(5);
    return msg;
}

}  // namespace

TEST(PostedObjects, TheReceiverTakesEachObjectOnceAndOnlyAsItsType) {
    ASSERT_EQ(0u, OutstandingPosts());
    ReportWindow window;
    ASSERT_TRUE(PostObjectInWParam(window.hwnd(), kObjectMessage, std::unique_ptr<Counted>(new Counted("first")), 17));
    ASSERT_TRUE(PostObjectInLParam(window.hwnd(), kObjectMessage, 23, std::unique_ptr<Counted>(new Counted("second"))));
    EXPECT_EQ(2, g_alive.load());
    EXPECT_EQ(2u, OutstandingPosts());

    const MSG first = NextMessage(window.hwnd());
    ASSERT_EQ(kObjectMessage, first.message);
    EXPECT_EQ(17, first.lParam);
    EXPECT_EQ(nullptr, TakePostedObject<OtherType>(first.wParam)) << "taken as another type";
    EXPECT_EQ(nullptr, TakePostedText(first.wParam)) << "taken as a text";
    std::unique_ptr<Counted> taken = TakePostedObject<Counted>(first.wParam);
    ASSERT_NE(nullptr, taken);
    EXPECT_EQ("first", taken->text);
    EXPECT_EQ(nullptr, TakePostedObject<Counted>(first.wParam)) << "taken twice";

    const MSG second = NextMessage(window.hwnd());
    EXPECT_EQ(23u, second.wParam);
    std::unique_ptr<Counted> secondTaken = TakePostedObject<Counted>(static_cast<uintptr_t>(second.lParam));
    ASSERT_NE(nullptr, secondTaken);
    EXPECT_EQ("second", secondTaken->text);
    EXPECT_EQ(0u, OutstandingPosts());
    taken.reset();
    secondTaken.reset();
    EXPECT_EQ(0, g_alive.load());

    // A value that no post of this process made (another program's message) is not taken.
    Counted stranger("stranger");
    EXPECT_EQ(nullptr, TakePostedObject<Counted>(reinterpret_cast<uintptr_t>(&stranger)));
    EXPECT_EQ(nullptr, TakePostedObject<Counted>(0));
}

TEST(PostedObjects, AnObjectThatCannotBePostedIsFreedAtOnce) {
    EXPECT_FALSE(PostObjectInWParam(nullptr, kObjectMessage, std::unique_ptr<Counted>(new Counted("x"))));
    HWND gone = nullptr;
    {
        ReportWindow window;
        gone = window.hwnd();
    }
    EXPECT_FALSE(PostObjectInLParam(gone, kObjectMessage, 0, std::unique_ptr<Counted>(new Counted("y"))));
    EXPECT_EQ(0, g_alive.load());
    EXPECT_EQ(0u, OutstandingPosts());
}

TEST(PostedObjects, WhatAClosedWindowNeverTookIsFreedOnce) {
    ReportWindow closing;
    ReportWindow staying;
    ASSERT_TRUE(PostObjectInWParam(closing.hwnd(), kObjectMessage, std::unique_ptr<Counted>(new Counted("a"))));
    ASSERT_TRUE(PostTextMessage(closing.hwnd(), kObjectMessage, "a text"));
    ASSERT_TRUE(PostObjectInWParam(staying.hwnd(), kObjectMessage, std::unique_ptr<Counted>(new Counted("b"))));
    EXPECT_EQ(2, g_alive.load());
    closing.Destroy();  // its messages go with it, unread
    EXPECT_EQ(2u, FreeOrphanedPosts());
    EXPECT_EQ(1, g_alive.load()) << "the living window's object must stay";
    EXPECT_EQ(0u, FreeOrphanedPosts());
    // The next post also clears what closed windows left.
    ReportWindow later;
    ASSERT_TRUE(PostObjectInWParam(later.hwnd(), kObjectMessage, std::unique_ptr<Counted>(new Counted("c"))));
    later.Destroy();
    ASSERT_TRUE(PostObjectInWParam(staying.hwnd(), kObjectMessage, std::unique_ptr<Counted>(new Counted("d"))));
    EXPECT_EQ(2, g_alive.load());
    // The living window takes both of its objects.
    int taken = 0;
    for (int i = 0; i < 2; ++i) {
        const MSG msg = NextMessage(staying.hwnd());
        if (TakePostedObject<Counted>(msg.wParam)) ++taken;
    }
    EXPECT_EQ(2, taken);
    EXPECT_EQ(0, g_alive.load());
    EXPECT_EQ(0u, OutstandingPosts());
}
