// The window's own reactions: the preview-mode tip, the shake, the orientation message, bringing
// it to the front and the idle prompt.
#include <gtest/gtest.h>

#include <ctime>
#include <vector>

#include "common/message_box.h"
#include "common/message_tip.h"
#include "interfaces/parent_messages.h"
#include "screen_fixture.h"

using namespace screen_test;

namespace {

struct PromptSearch {
    HWND owner;
    HWND found;
};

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

HWND FindPromptOf(HWND owner) {
    PromptSearch search{owner, nullptr};
    EnumWindows(&MatchPrompt, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

TEST(ScreenBehaviour, MouseOnThePreviewPictureShowsATip) {
    ScreenWindow window(MakeParams({{"nPngMode", "1"}}));
    const RECT picture = window.Control("picbk")->GetPos();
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

TEST(ScreenBehaviour, ShakeMovesTheWindowAndPutsItBack) {
    ScreenWindow window(MakeParams());
    RECT start;
    GetWindowRect(window.Hwnd(), &start);
    PostMessageA(window.Hwnd(), parent_messages::kShakeWindow, 0, 0);
    std::vector<POINT> seen;
    const DWORD begin = GetTickCount();
    while (GetTickCount() - begin < 900) {
        Pump(5);
        RECT rc;
        GetWindowRect(window.Hwnd(), &rc);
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
    RemoveGeometryFile();
    ScreenWindow window(MakeParams());
    PostMessageA(window.Hwnd(), parent_messages::kOrientation, 0, 0);
    Pump(50);
    EXPECT_EQ(window.Dlg().Orientation(), 0);
    EXPECT_EQ(window.WindowSize().cx, 830);
    EXPECT_EQ(window.WindowSize().cy, 480);
    PostMessageA(window.Hwnd(), parent_messages::kOrientation, 1, 0);
    Pump(50);
    EXPECT_EQ(window.WindowSize().cx, 480);
    EXPECT_EQ(window.WindowSize().cy, 830);
    RemoveGeometryFile();
}

TEST(ScreenBehaviour, IdlePromptComesAfterFiveMinutesWithoutInput) {
    ScreenWindow window(MakeParams());
    ASSERT_NE(window.Dlg().Surface(), nullptr);
    window.Dlg().StartIdleWatch();
    const int64_t now = static_cast<int64_t>(time(nullptr));
    window.Dlg().SetLastActivity(now - 295);  // stays under 300 s while the watch looks twice
    Pump(2200);
    EXPECT_EQ(FindPromptOf(window.Hwnd()), nullptr);
    window.Dlg().SetLastActivity(static_cast<int64_t>(time(nullptr)) - 300);
    EXPECT_TRUE(PumpUntil([&] { return FindPromptOf(window.Hwnd()) != nullptr; }, 3000));
    // The window goes while the prompt is open: the watch ends and takes its prompt along.
}
