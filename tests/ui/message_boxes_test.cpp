// The boxes, the tip and the naming dialog in real windows: opened, driven by real clicks or
// their notify path, closed, results checked; a picture of each is kept in TEST_OUTPUT_DIR.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "common/message_box.h"
#include "common/message_tip.h"
#include "ui_test_support.h"
#include "ui/button.h"
#include "ui/edit.h"

namespace {

// The owner: a visible toolkit window that records custom messages.
class COwnerWindow : public test::CTextLayoutWindow {
public:
    COwnerWindow() : CTextLayoutWindow(R"(<VerticalLayout bkcolor="#FFF2F3F5"/>)") {}
    const char* GetWindowClassName() const override { return "TestOwnerWnd"; }
    // Only counts the idle-cut message; handled stays false so the toolkit's own handling of every
    // message goes on.
    LRESULT HandleMessage(UINT message, WPARAM, LPARAM, bool& handled) override {
        handled = false;
        if (message == kIdleCutMessage) ++idleCuts;
        return 0;
    }
    // Read by the countdown and worker-thread tests to see whether the box posted to its owner.
    int idleCuts = 0;
};

class MessageBoxes : public ::testing::Test {
protected:
    // The owner is shown and messages pumped for 50 ms so it is visible before any box opens;
    // boxes over a minimised owner refuse to open.
    void SetUp() override {
        owner_ = std::make_unique<COwnerWindow>();
        ASSERT_NE(owner_->Create(nullptr, "owner", WS_POPUP, 0, 100, 80, 600, 700), nullptr);
        owner_->ShowWindow(true, true);
        test::PumpFor(50);
    }
    // The tip is a shared instance that outlives each test, so it is hidden before the owner it
    // sits over is destroyed.
    void TearDown() override {
        HideMessageTip();
        owner_.reset();
    }

    HWND Owner() const { return owner_->GetHWND(); }

    // Waits until a toolkit window of the class is visible, laid out and painted.
    static bool Visible(const char* className, ui::CSkinWindow** window) {
        HWND hwnd = test::FindProcessWindow(className);
        if (!hwnd || !IsWindowVisible(hwnd)) return false;
        *window = ui::CSkinWindow::FromHandle(hwnd);
        if (!*window) return false;
        (*window)->LayoutNow();
        UpdateWindow(hwnd);
        return true;
    }

    // The title area holds text: dark pixels on the light ground.
    static void ExpectTitleDrawn(const test::Picture& picture, ui::CSkinWindow* window) {
        ASSERT_GT(picture.width, 0);
        RECT title = window->FindControl("title")->GetPos();
        // Threshold 110 on darkness, and more than 20 such pixels inside the title rectangle count
        // as drawn text.
        EXPECT_GT(picture.CountDark(title, 110), 20) << "no text pixels in the title area";
    }

    std::unique_ptr<COwnerWindow> owner_;
};

TEST_F(MessageBoxes, TwoButtonBoxReturnsTrueForContinueClickedByMouse) {
    ui::CSkinWindow* box = nullptr;
    // The script steps run while ShowMessageBoxOK blocks in its modal loop, so Start comes before
    // the call. Each step is retried until it returns true, and Failure is empty when all passed.
    test::Script script;
    script.Then([&] { return Visible("MessageBoxOKWnd", &box); })
        .Then([&] {
            char text[64] = {0};
            GetWindowTextA(box->GetHWND(), text, sizeof(text));
            EXPECT_STREQ(text, "MessageBoxOK");
            EXPECT_EQ(GetWindow(box->GetHWND(), GW_OWNER), Owner());
            EXPECT_FALSE(IsWindowEnabled(Owner()));  // modal
            EXPECT_EQ(box->FindControl("continue")->GetText(), "继续操作");
            EXPECT_EQ(box->FindControl("exit")->GetText(), "退出");
            EXPECT_EQ(box->FindControl("text")->GetText(), "录制功能运行中，关闭将退出录制，是否退出？");
            RECT rc;
            GetWindowRect(box->GetHWND(), &rc);
            // The box is fixed at 280 by 160 pixels, whatever the text.
            EXPECT_EQ(rc.right - rc.left, 280);
            EXPECT_EQ(rc.bottom - rc.top, 160);
            ExpectTitleDrawn(test::Screenshot(box->GetHWND(), "MessageBoxOK"), box);
            test::ClickAt(test::ControlCentre(box, "continue"));
            return true;
        })
        .Then([] { return test::FindProcessWindow("MessageBoxOKWnd") == nullptr; });
    script.Start();
    bool result = ShowMessageBoxOK(Owner(), "录制功能运行中，关闭将退出录制，是否退出？", "提示");
    EXPECT_EQ(script.Failure(), "");
    EXPECT_TRUE(result);
    // The owner is disabled only while the box is open and enabled again once it returns.
    EXPECT_TRUE(IsWindowEnabled(Owner()));
    EXPECT_EQ(test::FindProcessWindow("MessageBoxOKWnd"), nullptr);
}

// The fourth argument true gives the single-button form: continue is hidden and exit is
// relabelled.
TEST_F(MessageBoxes, SingleButtonBoxCentresKnowItAndReturnsFalse) {
    ui::CSkinWindow* box = nullptr;
    test::Script script;
    script.Then([&] { return Visible("MessageBoxOKWnd", &box); })
        .Then([&] {
            EXPECT_FALSE(box->FindControl("continue")->IsVisible());
            ui::CControlUI* exit = box->FindControl("exit");
            EXPECT_EQ(exit->GetText(), "知道了");
            RECT pos = exit->GetPos();
            RECT row = exit->GetParent()->GetPos();
            // Exit spans 79 to 200 px from its row's left edge, so it is 121 px wide and 37 px
            // high.
            EXPECT_EQ(pos.left - row.left, 79);
            EXPECT_EQ(pos.right - row.left, 200);
            EXPECT_EQ(pos.bottom - pos.top, 37);
            test::Screenshot(box->GetHWND(), "MessageBoxOK_single");
            test::ClickAt(test::ControlCentre(box, "exit"));
            return true;
        })
        .Then([] { return test::FindProcessWindow("MessageBoxOKWnd") == nullptr; });
    script.Start();
    EXPECT_FALSE(ShowMessageBoxOK(Owner(), "方案名称不能为空", "提示", true));
    EXPECT_EQ(script.Failure(), "");
}

TEST_F(MessageBoxes, CountdownClosesByItselfAndPosts3146ToTheOwner) {
    // A 150 ms tick makes the ten-step countdown take about 1.5 s. It is set back to 1000 after
    // the call so later tests get the normal period.
    SetMessageBoxTickPeriod(150);
    ui::CSkinWindow* box = nullptr;
    std::vector<std::string> counts;
    test::Script script;
    // The first step allows 2000 ms for the box to appear.
    script.Then([&] { return Visible("MessageBoxOKWnd", &box); }, 2000)
        .Then([&] {
            ExpectTitleDrawn(test::Screenshot(box->GetHWND(), "MessageBoxOK_countdown"), box);
            return true;
        })
        .Then(
            [&] {
                // Watch the button count down until the box is gone.
                HWND hwnd = test::FindProcessWindow("MessageBoxOKWnd");
                if (!hwnd) return true;
                std::string text = ui::CSkinWindow::FromHandle(hwnd)->FindControl("exit")->GetText();
                if (counts.empty() || counts.back() != text) counts.push_back(text);
                return false;
            },
            10000);
    script.Start(20);
    DWORD start = GetTickCount();
    bool result = ShowMessageBoxOK(Owner(), "您长时间未操作，将自动断开视频连接（不影响云手机内应用运行）",
                                   "您还在吗？", false, 10);
    DWORD elapsed = GetTickCount() - start;
    SetMessageBoxTickPeriod(1000);
    // The message to the owner is posted, so pumping lets it reach HandleMessage before idleCuts
    // is read.
    test::PumpFor(100);
    EXPECT_FALSE(result);
    EXPECT_EQ(owner_->idleCuts, 1);
    // Ten steps of 150 ms: it shows 10 at once and closes one period after showing 1.
    EXPECT_GE(elapsed, 1400u);
    // The upper bound of 6000 ms is well below the 10 s that ten default 1000 ms ticks would take,
    // so passing it shows the short period was used.
    EXPECT_LT(elapsed, 6000u);
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.front(), "  退出（10s）");
    EXPECT_EQ(counts.back(), "  退出（1s）");
}

// The box runs its own modal loop on the worker over an owner created on this thread. This thread
// must keep pumping, or the owner's cross-thread messages would stall the box.
TEST_F(MessageBoxes, BoxShownFromAWorkerThreadOverTheOwnerOfThisThread) {
    // As the idle watch does: the box runs its own loop on the worker; this thread keeps pumping.
    std::atomic<int> result{-1};
    std::string failure;
    std::thread worker([&] {
        ui::CSkinWindow* box = nullptr;
        test::Script script;
        script.Then([&] { return Visible("MessageBoxOKWnd", &box); })
            .Then([&] {
                test::Screenshot(box->GetHWND(), "MessageBoxOK_worker");
                test::ClickAt(test::ControlCentre(box, "continue"));
                return true;
            })
            .Then([] { return test::FindProcessWindow("MessageBoxOKWnd") == nullptr; });
        script.Start();
        result = ShowMessageBoxOK(Owner(), "您长时间未操作，将自动断开视频连接（不影响云手机内应用运行）",
                                  "您还在吗？", false, 10)
                     ? 1
                     : 0;
        failure = script.Failure();
    });
    DWORD start = GetTickCount();
    while (result < 0 && GetTickCount() - start < 15000) test::PumpFor(20);
    worker.join();
    EXPECT_EQ(failure, "");
    EXPECT_EQ(result, 1);
    // Continue was clicked before the countdown ran out, so no idle-cut message reached the owner.
    EXPECT_EQ(owner_->idleCuts, 0);
    EXPECT_TRUE(IsWindowEnabled(Owner()));
}

TEST_F(MessageBoxes, MinimisedOrMissingOwnerGivesFalseAtOnce) {
    // A minimised owner and a null owner must both give false within 200 ms and leave no box
    // window behind.
    ShowWindow(Owner(), SW_MINIMIZE);
    test::PumpFor(50);
    ASSERT_TRUE(IsIconic(Owner()));
    DWORD start = GetTickCount();
    EXPECT_FALSE(ShowMessageBoxOK(Owner(), "text", "title"));
    EXPECT_FALSE(ShowMessageBoxOK(nullptr, "text", "title"));
    EXPECT_LT(GetTickCount() - start, 200u);
    EXPECT_EQ(test::FindProcessWindow("MessageBoxOKWnd"), nullptr);
}

TEST_F(MessageBoxes, ClosedFromOutsideReturnsFalse) {
    test::Script script;
    // Succeeds only once it has found the box and posted WM_CLOSE to it, so the close is not lost
    // before the box exists.
    script.Then([&] {
        HWND hwnd = test::FindProcessWindow("MessageBoxOKWnd");
        if (hwnd) PostMessageA(hwnd, WM_CLOSE, 0, 0);
        return hwnd != nullptr;
    });
    script.Start();
    EXPECT_FALSE(ShowMessageBoxOK(Owner(), "text", "title"));
}

TEST_F(MessageBoxes, EscapeLeavesABoxWithoutResult) {
    ui::CSkinWindow* box = nullptr;
    test::Script script;
    script.Then([&] { return Visible("MessageBoxOKCancelWnd", &box); })
        .Then([&] {
            // Key down then key up for Escape, delivered to whichever window has the input focus,
            // which is the box.
            INPUT keys[2] = {};
            keys[0].type = keys[1].type = INPUT_KEYBOARD;
            keys[0].ki.wVk = keys[1].ki.wVk = VK_ESCAPE;
            keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
            SendInput(2, keys, sizeof(INPUT));
            return true;
        })
        .Then([] { return test::FindProcessWindow("MessageBoxOKCancelWnd") == nullptr; });
    script.Start();
    EXPECT_FALSE(ShowMessageBoxOKCancel(Owner(), "确定删除该方案？", "提示"));
    EXPECT_EQ(script.Failure(), "");
}

// The fourth argument is an image description in the same attribute form ParseImageDesc reads, and
// it makes the icon visible.
TEST_F(MessageBoxes, OkCancelBoxWithIconReturnsTrueForOk) {
    ui::CSkinWindow* box = nullptr;
    test::Script script;
    script.Then([&] { return Visible("MessageBoxOKCancelWnd", &box); })
        .Then([&] {
            char text[64] = {0};
            GetWindowTextA(box->GetHWND(), text, sizeof(text));
            EXPECT_STREQ(text, "MessageBoxOKCanel");
            EXPECT_TRUE(box->FindControl("icon")->IsVisible());
            EXPECT_EQ(box->FindControl("ok")->GetText(), "确定");
            RECT rc;
            GetWindowRect(box->GetHWND(), &rc);
            // This box is 420 by 200, larger than the OK box.
            EXPECT_EQ(rc.right - rc.left, 420);
            EXPECT_EQ(rc.bottom - rc.top, 200);
            test::Picture picture = test::Screenshot(box->GetHWND(), "MessageBoxOKCancel");
            ExpectTitleDrawn(picture, box);
            // The orange warning icon is drawn.
            EXPECT_GT(picture.CountNear(box->FindControl("icon")->GetPos(), 0xFF8A00, 40), 100);
            test::ClickAt(test::ControlCentre(box, "ok"));
            return true;
        })
        .Then([] { return test::FindProcessWindow("MessageBoxOKCancelWnd") == nullptr; });
    script.Start();
    // The message holds an <n> break, so its text goes through the mark-up.
    EXPECT_TRUE(ShowMessageBoxOKCancel(
        Owner(), "已选设备数量超出已有的脚本配置数，请重新添加新的脚本<n>配置，或超出部分执行脚本默认配置！",
        "提示", "file='common\\icon_warn.png'"));
    EXPECT_EQ(script.Failure(), "");
}

TEST_F(MessageBoxes, ScriptLayoutCancelThroughNotifyPathReturnsFalse) {
    ui::CSkinWindow* box = nullptr;
    test::Script script;
    script.Then([&] { return Visible("MessageBoxOKCancelWnd", &box); })
        .Then([&] {
            EXPECT_FALSE(box->FindControl("icon")->IsVisible());
            EXPECT_EQ(box->FindControl("ok")->GetText(), "执行默认设置");
            EXPECT_EQ(box->FindControl("cancel")->GetText(), "重新添加配置");
            ExpectTitleDrawn(test::Screenshot(box->GetHWND(), "MessageBoxOKCancelScript"), box);
            // Activate sends the button's notification without a mouse click, so the box must
            // react to the notify path, not to input alone.
            box->Find<ui::CButtonUI>("cancel")->Activate();
            return true;
        })
        .Then([] { return test::FindProcessWindow("MessageBoxOKCancelWnd") == nullptr; });
    script.Start();
    // The fifth argument names another layout, and the empty icon argument leaves the icon hidden.
    EXPECT_FALSE(ShowMessageBoxOKCancel(Owner(), "3台设备未指定脚本设置，请重新进行配置或执行脚本默认配置！",
                                        "提示", "", "MessageBoxokcancelScript.xml"));
    EXPECT_EQ(script.Failure(), "");
}

TEST_F(MessageBoxes, SecondTipReplacesTheFirstAndStaysASecond) {
    ShowMessageTip(Owner(), "第一条提示");
    test::PumpFor(400);
    // Instance(false) may give null, so the result is checked before use.
    CMessageTip* tip = CMessageTip::Instance(false);
    ASSERT_NE(tip, nullptr);
    HWND hwnd = tip->GetHWND();
    EXPECT_TRUE(IsWindowVisible(hwnd));
    char text[32] = {0};
    GetWindowTextA(hwnd, text, sizeof(text));
    EXPECT_STREQ(text, "messagetip");
    // The second show replaces the text at once and restarts the timer. The tip is still visible
    // 700 ms later, about 1100 ms after the first show, so the first show's timer did not hide it.
    ShowMessageTip(Owner(), "预览模式下不能进行鼠标操作");
    DWORD shown = GetTickCount();
    EXPECT_EQ(tip->GetTipText(), "预览模式下不能进行鼠标操作");
    test::PumpFor(700);
    ASSERT_TRUE(IsWindowVisible(hwnd)) << "hidden before its second was over";
    EXPECT_EQ(tip->FindControl("title")->GetText(), "预览模式下不能进行鼠标操作");
    RECT owner;
    RECT rc;
    GetWindowRect(Owner(), &owner);
    GetWindowRect(hwnd, &rc);
    // Placed at (owner width - 330) / 2 from the owner's left edge and two thirds down its height;
    // for a 600 px wide owner that is 135 px in.
    EXPECT_EQ(rc.left, owner.left + (owner.right - owner.left - 330) / 2);
    EXPECT_EQ(rc.top, owner.top + (owner.bottom - owner.top) * 2 / 3);
    EXPECT_EQ(rc.right - rc.left, 300);
    EXPECT_EQ(rc.bottom - rc.top, 40);
    test::Picture picture = test::Screenshot(hwnd, "MessageTip");
    // White text on the dark ground.
    EXPECT_GT(picture.CountNear(RECT{0, 0, 300, 40}, 0xFFFFFF, 60), 30);
    while (IsWindowVisible(hwnd) && GetTickCount() - shown < 5000) test::PumpFor(20);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_GE(GetTickCount() - shown, 950u);
    EXPECT_EQ(tip->GetTipText(), "");
}

TEST_F(MessageBoxes, TipOverMinimisedOwnerStaysHiddenAndHideClears) {
    ShowWindow(Owner(), SW_MINIMIZE);
    test::PumpFor(50);
    // Over a minimised owner the tip is created but not shown.
    ShowMessageTip(Owner(), "正在播放操作中，无法操作");
    test::PumpFor(100);
    CMessageTip* tip = CMessageTip::Instance(false);
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(IsWindowVisible(tip->GetHWND()));
    ShowWindow(Owner(), SW_RESTORE);
    ShowMessageTip(Owner(), "查看宏方案模式下，无法操作");
    test::PumpFor(50);
    EXPECT_TRUE(IsWindowVisible(tip->GetHWND()));
    // Hiding takes effect at once, with no pumping needed, and clears the stored text.
    HideMessageTip();
    EXPECT_FALSE(IsWindowVisible(tip->GetHWND()));
    EXPECT_EQ(tip->GetTipText(), "");
    // A click on the tip does not take the activation.
    EXPECT_EQ(SendMessageA(tip->GetHWND(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Owner()), 0),
              MA_NOACTIVATE);
}

TEST_F(MessageBoxes, TextEditRefusesEmptyAndForbiddenNamesThenAccepts) {
    ui::CSkinWindow* dialog = nullptr;
    ui::CEditUI* edit = nullptr;
    // The tip may not exist yet, so a missing instance reads as empty text.
    auto tipText = [] {
        CMessageTip* tip = CMessageTip::Instance(false);
        return tip ? tip->GetTipText() : std::string();
    };
    test::Script script;
    script.Then([&] { return Visible("TextEditWnd", &dialog); })
        .Then([&] {
            edit = dialog->Find<ui::CEditUI>("edit");
            // Returning false retries this step until the edit's native window has the keyboard
            // focus.
            if (!edit || GetFocus() != edit->GetEditWindow()) return false;  // the edit has the focus
            char text[32] = {0};
            GetWindowTextA(dialog->GetHWND(), text, sizeof(text));
            EXPECT_STREQ(text, "TextEdit");
            EXPECT_EQ(dialog->FindControl("title")->GetText(), "重命名方案");
            ExpectTitleDrawn(test::Screenshot(dialog->GetHWND(), "TextEdit"), dialog);
            test::ClickAt(test::ControlCentre(dialog, "save"));
            return true;
        })
        .Then([&] { return tipText() == "输入不能为空"; })
        .Then([&] {
            // Hiding clears the tip text, so the next step waits for the new refusal rather than
            // seeing the old one.
            HideMessageTip();
            SetWindowTextW(edit->GetEditWindow(), L"A");
            test::ClickAt(test::ControlCentre(dialog, "save"));
            return true;
        })
        .Then([&] { return tipText() == "不允许同名"; })
        .Then([&] {
            test::Screenshot(dialog->GetHWND(), "TextEdit_refused");
            EXPECT_NE(test::FindProcessWindow("TextEditWnd"), nullptr);  // still open
            SetWindowTextW(edit->GetEditWindow(), L"B 方案");
            test::ClickAt(test::ControlCentre(dialog, "save"));
            return true;
        })
        .Then([] { return test::FindProcessWindow("TextEditWnd") == nullptr; });
    script.Start();
    // The list holds names that are refused as duplicates; the accepted text is returned as typed.
    std::string result = ShowTextEdit(Owner(), "重命名方案", {"A", "默认方案"});
    EXPECT_EQ(script.Failure(), "");
    EXPECT_EQ(result, "B 方案");
}

TEST_F(MessageBoxes, TextEditClosedByCloseButtonReturnsNothing) {
    ui::CSkinWindow* dialog = nullptr;
    test::Script script;
    script.Then([&] { return Visible("TextEditWnd", &dialog); })
        .Then([&] {
            SetWindowTextW(dialog->Find<ui::CEditUI>("edit")->GetEditWindow(), L"unsaved");
            // Closing through the close button discards the typed text, so the call returns an
            // empty string.
            test::ClickAt(test::ControlCentre(dialog, "closebtn"));
            return true;
        })
        .Then([] { return test::FindProcessWindow("TextEditWnd") == nullptr; });
    script.Start();
    EXPECT_EQ(ShowTextEdit(Owner(), "新建方案", {}), "");
    EXPECT_EQ(script.Failure(), "");
}

}  // namespace
