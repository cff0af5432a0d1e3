// The window's own reactions: the preview-mode tip, the shake, the orientation message, bringing
// it to the front and the idle prompt.
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "common/message_box.h"
#include "common/message_tip.h"
#include "interfaces/parent_messages.h"
#include "screen_fixture.h"
#include "video/surface_status.h"

using namespace screen_test;

namespace {

// Carries the owner to match into EnumWindows and the found window back out.
struct PromptSearch {
    HWND owner;
    HWND found;
};

// Matches a visible top-level window of class MessageBoxOKWnd owned by search->owner; returning
// FALSE stops the enumeration at the first match.
BOOL CALLBACK MatchPrompt(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<PromptSearch*>(param);
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof(name));
    if (std::string(name) == "MessageBoxOKWnd" && GetWindow(hwnd, GW_OWNER) == search->owner &&
        IsWindowVisible(hwnd)) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Returns nullptr when no such prompt is open.
HWND FindPromptOf(HWND owner) {
    PromptSearch search{owner, nullptr};
    EnumWindows(&MatchPrompt, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

// With nPngMode 1, a press on the picture's left edge gives no tip, while one 20 pixels inside
// shows the preview-mode text.
TEST(ScreenBehaviour, MouseOnThePreviewPictureShowsATip) {
    ScreenWindow window(MakeParams({{"nPngMode", "1"}}));
    const RECT picture = window.Control("picbk")->GetPos();
    // Clears any earlier tip so only this test's clicks can set the text.
    HideMessageTip();
    // On the border of the picture nothing happens; inside it the tip comes.
    PostMessageA(window.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(picture.left, picture.top + 5));
    Pump(50);
    EXPECT_EQ(CMessageTip::Instance()->GetTipText(), "");
    PostMessageA(window.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(picture.left + 20, picture.top + 20));
    Pump(50);
    EXPECT_EQ(CMessageTip::Instance()->GetTipText(), "预览模式下不能进行鼠标操作");
    HideMessageTip();
}

// Positions are sampled about every 5 ms for 900 ms; the window must visit right (+5, 0), up-right
// (+5, -5) and left (-5, 0) and end where it started.
TEST(ScreenBehaviour, ShakeMovesTheWindowAndPutsItBack) {
    ScreenWindow window(MakeParams());
    RECT start;
    GetWindowRect(window.Hwnd(), &start);
    PostMessageA(window.Hwnd(), parent_messages::kShakeWindow, 0, 0);
    std::vector<POINT> seen;
    const DWORD begin = GetTickCount();
    // Unsigned subtraction keeps the elapsed time right even if the tick count wraps.
    while (GetTickCount() - begin < 900) {
        Pump(5);
        RECT rc;
        GetWindowRect(window.Hwnd(), &rc);
        // Only changes of position are kept, so seen lists distinct steps.
        if (seen.empty() || seen.back().x != rc.left || seen.back().y != rc.top)
            seen.push_back({rc.left, rc.top});
    }
    RECT end;
    GetWindowRect(window.Hwnd(), &end);
    EXPECT_EQ(end.left, start.left);
    EXPECT_EQ(end.top, start.top);
    bool right = false, up = false, left = false;
    for (const POINT& p : seen) {
        right |= p.x == start.left + 5 && p.y == start.top;
        up |= p.x == start.left + 5 && p.y == start.top - 5;
        left |= p.x == start.left - 5 && p.y == start.top;
    }
    EXPECT_TRUE(right && up && left) << seen.size() << " positions seen";
}

TEST(ScreenBehaviour, OrientationMessageTurnsTheWindow) {
    // Starts without a saved size so the defaults 480 × 830 decide the expected sizes.
    RemoveGeometryFile();
    ScreenWindow window(MakeParams());
    PostMessageA(window.Hwnd(), parent_messages::kOrientation, 0, 0);
    Pump(50);
    // wParam 0 gives orientation 0, landscape at 830 × 480; wParam 1 below turns it back to 480 ×
    // 830.
    EXPECT_EQ(window.Dlg().Orientation(), 0);
    EXPECT_EQ(window.WindowSize().cx, 830);
    EXPECT_EQ(window.WindowSize().cy, 480);
    PostMessageA(window.Hwnd(), parent_messages::kOrientation, 1, 0);
    Pump(50);
    EXPECT_EQ(window.WindowSize().cx, 480);
    EXPECT_EQ(window.WindowSize().cy, 830);
    // Removes the file this window saved so later tests start from defaults.
    RemoveGeometryFile();
}

// Idle for 295 s, the prompt must not appear within 2.2 s; backdated to 300 s, it must appear
// within 3 s.
TEST(ScreenBehaviour, IdlePromptComesAfterFiveMinutesWithoutInput) {
    ScreenWindow window(MakeParams());
    ASSERT_NE(window.Dlg().Surface(), nullptr);
    window.Dlg().StartIdleWatch();
    const int64_t now = static_cast<int64_t>(time(nullptr));
    window.Dlg().SetLastActivity(now - 295);  // stays under 300 s while the watch looks twice
    Pump(2200);
    EXPECT_EQ(FindPromptOf(window.Hwnd()), nullptr);
    // Recomputed from the current time so the 300 s count does not include the time already
    // pumped.
    window.Dlg().SetLastActivity(static_cast<int64_t>(time(nullptr)) - 300);
    EXPECT_TRUE(PumpUntil([&] { return FindPromptOf(window.Hwnd()) != nullptr; }, 3000));
    // The window goes while the prompt is open: the watch ends and takes its prompt along.
}

namespace {

// Whole seconds since the epoch, the same unit as SetLastActivity.
int64_t Now() {
    return static_cast<int64_t>(time(nullptr));
}

// Opens the prompt of a running watch: five minutes without input.
HWND OpenIdlePrompt(ScreenWindow& window) {
    // The watch is started before the backdate is written; the next comment shows that 3144 counts
    // starting it as activity, so the other order would overwrite the backdate.
    window.Dlg().StartIdleWatch();
    window.Dlg().SetLastActivity(Now() - 300);
    HWND prompt = nullptr;
    // Returns nullptr when no prompt appears within 3 s; callers assert on it.
    PumpUntil([&] { return (prompt = FindPromptOf(window.Hwnd())) != nullptr; }, 3000);
    return prompt;
}

}  // namespace

TEST(ScreenBehaviour, IdlePromptAnswers) {
    // "继续操作" keeps the video and counts as activity; "退出" and the end of the countdown cut
    // the video (message 3146), which shows its text and the retry button.
    struct Case {
        const char* button;  // nullptr: nobody answers
        bool videoKept;
    };
    const Case cases[] = {{"continue", true}, {"exit", false}, {nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button != nullptr ? c.button : "countdown");
        // A 30 ms period makes the unanswered countdown finish within the 5 s wait; the clicked
        // cases keep 1000.
        SetMessageBoxTickPeriod(c.button != nullptr ? 1000 : 30);
        ScreenWindow window(MakeParams());
        // The video must be live before the prompt, so a later IdleCut can only come from the
        // answer or the countdown.
        ASSERT_EQ(window.Dlg().SurfaceStatusNow(), Live);
        HWND prompt = OpenIdlePrompt(window);
        ASSERT_NE(prompt, nullptr);
        if (c.button != nullptr) {
            // A click on the button, once the prompt has laid it out.
            ui::CSkinWindow* box = ui::CSkinWindow::FromHandle(prompt);
            ASSERT_NE(box, nullptr);
            ui::CControlUI* button = box->FindControl(c.button);
            ASSERT_NE(button, nullptr);
            // The button has zero width until the prompt has laid it out, and a click before that
            // would miss it.
            ASSERT_TRUE(PumpUntil([&] { return button->GetPos().right > button->GetPos().left; }, 3000));
            const RECT pos = button->GetPos();
            const LPARAM at = MAKELPARAM((pos.left + pos.right) / 2, (pos.top + pos.bottom) / 2);
            // Move, press and release go to the prompt in its own client coordinates at the
            // button's centre.
            PostMessageA(prompt, WM_MOUSEMOVE, 0, at);
            PostMessageA(prompt, WM_LBUTTONDOWN, MK_LBUTTON, at);
            PostMessageA(prompt, WM_LBUTTONUP, 0, at);
        }
        // Every case, answered or not, must close the prompt.
        EXPECT_TRUE(PumpUntil([&] { return FindPromptOf(window.Hwnd()) == nullptr; }, 5000));
        if (c.videoKept) {
            Pump(300);
            EXPECT_EQ(window.Dlg().SurfaceStatusNow(), Live);
            // Allows two seconds of slack between the answer and this check.
            EXPECT_GE(window.Dlg().LastActivity(), Now() - 2) << "the answer is activity";
            Pump(1200);
            // After 1.5 s more no new prompt may appear, since the answer reset the idle time.
            EXPECT_EQ(FindPromptOf(window.Hwnd()), nullptr) << "no second prompt right away";
        } else {
            EXPECT_TRUE(PumpUntil([&] { return window.Dlg().SurfaceStatusNow() == IdleCut; }, 3000));
        }
    }
    // Restores the default period so later tests see normal countdown speed.
    SetMessageBoxTickPeriod(1000);
}

TEST(ScreenBehaviour, MessageFromTheParentStartsTheIdleWatch) {
    ScreenWindow window(MakeParams());
    // No watch runs yet: five idle minutes bring no prompt.
    window.Dlg().SetLastActivity(Now() - 300);
    Pump(1500);
    EXPECT_EQ(FindPromptOf(window.Hwnd()), nullptr);
    // 3144 starts one, and starting it counts as activity.
    PostMessageA(window.Hwnd(), parent_messages::kStartIdleWatch, 0, 0);
    // Waits until the handler has stamped fresh activity before backdating again, so the stamp
    // does not overwrite the backdate.
    EXPECT_TRUE(PumpUntil([&] { return window.Dlg().LastActivity() >= Now() - 2; }, 2000));
    window.Dlg().SetLastActivity(Now() - 300);
    EXPECT_TRUE(PumpUntil([&] { return FindPromptOf(window.Hwnd()) != nullptr; }, 3000));
}

// Another visible popup takes the foreground first; the message must bring the window back without
// leaving it topmost.
TEST(ScreenBehaviour, MessageFromTheParentBringsTheWindowToTheFront) {
    ScreenWindow window(MakeParams());
    HWND other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    SetForegroundWindow(other);
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == other; }, 2000));
    PostMessageA(window.Hwnd(), parent_messages::kBringToFront, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == window.Hwnd(); }, 2000));
    EXPECT_TRUE(IsWindowVisible(window.Hwnd()));
    EXPECT_EQ(GetWindowLongA(window.Hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "not left topmost";
    DestroyWindow(other);
}
