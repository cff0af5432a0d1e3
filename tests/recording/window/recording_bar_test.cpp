// The recording bar in recording mode: F4/F5/F6 and the bar's buttons drive the store; the files
// it leaves are compared byte for byte; keys that do not fit do nothing; the clock; the close
// question of the screen window.
#include <gtest/gtest.h>

#include <algorithm>

#include "recording/bar_clock.h"
#include "ui/button.h"
#include "window_fixture.h"

using namespace window_test;

namespace {

class RecordingBar : public RecordingTest {};

// The command text ends with its own newline. The expected file shows it written unchanged between
// two sleep lines.
const char kBackKey[] = "{\"szFun\":\"FunOnKeyBack\",\"nOrderID\":123456,\"recode\":true}\n";

void ExpectIdleBar(Window& w) {
    EXPECT_TRUE(w.Visible("recodebk"));
    EXPECT_FALSE(w.Visible("state"));
    EXPECT_TRUE(w.Visible("recodestart"));
    EXPECT_FALSE(w.Visible("recodepause"));
    EXPECT_FALSE(w.Visible("recodestop"));
    EXPECT_EQ(w.Text("start"), "开始录制操作(F4)");
    EXPECT_EQ(w.Text("state"), "00:00:00");
    EXPECT_EQ(w.Text("stop"), "停止录制操作(F6)");
}

}  // namespace

TEST_F(RecordingBar, RecordPauseResumeStopAndSaveLeaveExactFiles) {
    auto store = MakeStore();
    Window w({{"nVideoMode", "1"}}, store.get());
    ExpectIdleBar(w);
    for (const char* tool :
         {"pngbtn", "multbtn", "snopshotbtn", "opensnopbtn", "scanbtn", "shakebtn", "rootbtn"}) {
        EXPECT_FALSE(w.Visible(tool)) << tool;
    }
    for (const char* key : {"returnbtn", "homebtn", "progressbtn"}) EXPECT_TRUE(w.Visible(key)) << key;
    // The bar adds 30 to the saved height in recording mode.
    EXPECT_EQ(w.WindowHeight(), w.Dlg().SavedHeight() + 30);

    const size_t stats = StatLogSize();
    const size_t parent = ParentCount();
    w.Dlg().RecordingStartAction();  // F4
    EXPECT_EQ(store->GetState(), RecodeState::Recording);
    EXPECT_TRUE(w.Visible("state"));
    EXPECT_FALSE(w.Visible("recodestart"));
    EXPECT_TRUE(w.Visible("recodepause"));
    EXPECT_TRUE(w.Visible("recodestop"));

    // Timeline: 1500 ms, then the command, then 1500 ms, then the pause. The pause therefore
    // writes the second sleep1500.
    clock_->Advance(1500);
    store->AddCommand(kBackKey);  // what the media library's recording callback hands over
    clock_->Advance(1500);
    w.Click("pause");
    EXPECT_EQ(store->GetState(), RecodeState::Paused);
    EXPECT_EQ(w.Text("start"), "继续录制操作(F4)");
    EXPECT_TRUE(w.Visible("recodestart"));
    EXPECT_FALSE(w.Visible("recodepause"));
    // At the pause, the clock shows the 3 seconds recorded so far.
    EXPECT_EQ(w.Text("state"), "00:00:03");

    clock_->Advance(60000);  // paused time is not recorded
    w.Click("start");
    clock_->Advance(2000);
    // Timer id 1 makes the bar refresh its clock. 3 s before the pause plus 2 s after it give
    // 00:00:05; the 60 s spent paused are left out.
    SendMessageA(w.Hwnd(), WM_TIMER, 1, 0);
    EXPECT_EQ(w.Text("state"), "00:00:05");
    w.Dlg().RecordingStopAction();  // F6
    EXPECT_EQ(store->GetState(), RecodeState::Stopped);

    ui::CSkinWindow* dialog = NamingDialog();
    ASSERT_NE(dialog, nullptr);
    // The bar keeps a pointer to the open naming dialog, and the main window owns that dialog.
    EXPECT_EQ(w.Dlg().RecordingBar().RecodeDlg(), static_cast<void*>(dialog));
    char caption[32] = {};
    GetWindowTextA(dialog->GetHWND(), caption, sizeof(caption));
    EXPECT_STREQ(caption, "录制");
    EXPECT_EQ(GetWindow(dialog->GetHWND(), GW_OWNER), w.Hwnd());
    EXPECT_EQ(dialog->FindControl("title")->GetText(), "请为当前方案命名");
    EXPECT_EQ(dialog->FindControl("filename")->GetText(), "默认方案");
    EXPECT_FALSE(dialog->FindControl("mainbk")->IsVisible());
    EXPECT_TRUE(dialog->FindControl("savebk")->IsVisible());
    RECT rc;
    GetWindowRect(dialog->GetHWND(), &rc);
    // The dialog is expected at a fixed size of 335 by 195.
    EXPECT_EQ(rc.right - rc.left, 335);
    EXPECT_EQ(rc.bottom - rc.top, 195);

    // Pressing "sure" accepts the default name shown in the field.
    dynamic_cast<ui::CButtonUI*>(dialog->FindControl("sure"))->Activate();
    EXPECT_TRUE(PumpUntil([] { return NamingDialog() == nullptr; }, 2000));
    EXPECT_EQ(w.Dlg().RecordingBar().RecodeDlg(), nullptr);
    EXPECT_EQ(store->GetState(), RecodeState::Idle);

    // The stop adds sleep2000. The 60000 ms spent paused leave no line.
    EXPECT_EQ(ReadBytes(RecodeDir() + "20240305081502.re"),
              std::string("sleep1500\n") + kBackKey + "sleep1500\nsleep2000\n");
    // The 5 in the entry matches the 3 plus 2 recorded seconds.
    EXPECT_EQ(ListText(), "{\"list\":[" + Entry("20240305081502.re", "默认方案", "5") + "]}");

    const auto sent = WaitParentMessages(parent, 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].message, 8341u);
    EXPECT_EQ(sent[0].wParam, 0u);
    EXPECT_EQ(sent[0].lParam, 0);
    EXPECT_EQ(sent[1].message, 8342u);
    EXPECT_EQ(sent[1].wParam, 0u);
    ExpectIdleBar(w);

    // Each event starts a process of its own: wait for the last two, which may come in any order.
    ASSERT_TRUE(WaitStatCode(stats, "100019"));
    ASSERT_TRUE(WaitStatCode(stats, "100015"));
    std::vector<std::string> codes;
    // The code is the part of each line before its first space.
    for (const std::string& line : StatCodesFrom(stats)) codes.push_back(line.substr(0, line.find(' ')));
    // Each event starts a process of its own; their lines may land in any order.
    std::sort(codes.begin(), codes.end());
    // After sorting, the codes must match exactly, so an extra or missing event fails whatever
    // order the lines came in.
    EXPECT_EQ(codes, (std::vector<std::string>{"100013", "100013", "100014", "100015", "100019"}));
    const std::vector<std::string> lines = StatCodesFrom(stats);
    // One line must carry the order id and the user as a whole line.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "100015 123456 u-42"), lines.end());
}

TEST_F(RecordingBar, KeysThatDoNotFitTheModeOrStateDoNothing) {
    auto store = MakeStore();
    {
        Window normal({}, store.get());  // mode 0: no recording at all
        // The scope destroys this normal window before the recording window is created.
        normal.Dlg().RecordingStartAction();
        EXPECT_EQ(store->GetState(), RecodeState::Idle);
    }
    Window w({{"nVideoMode", "1"}}, store.get());
    w.Dlg().RecordingStopAction();   // F6 while idle
    w.Dlg().RecordingPauseAction();  // F5 while idle
    EXPECT_EQ(store->GetState(), RecodeState::Idle);
    // F6 and F5 while idle open no dialog and write nothing.
    EXPECT_EQ(NamingDialog(), nullptr);

    w.Dlg().RecordingStartAction();
    clock_->Advance(1000);
    w.Dlg().RecordingStartAction();  // F4 while recording
    EXPECT_EQ(store->GetState(), RecodeState::Recording);
    w.Dlg().RecordingPauseAction();
    // This second is spent paused, so it adds nothing to the file.
    clock_->Advance(1000);
    w.Dlg().RecordingPauseAction();  // F5 while paused
    EXPECT_EQ(store->GetState(), RecodeState::Paused);
    w.Dlg().RecordingStopAction();  // F6 while paused: the dialog
    ASSERT_NE(NamingDialog(), nullptr);
    // While the dialog is open, F4 and F6 leave the store Stopped.
    w.Dlg().RecordingStartAction();  // F4 while the dialog is open
    w.Dlg().RecordingStopAction();
    EXPECT_EQ(store->GetState(), RecodeState::Stopped);
    // One pause line only: the keys that did not fit wrote nothing.
    EXPECT_EQ(ReadBytes(RecodeDir() + "20240305081502.re"), "sleep1000\n");
    {
        // Closing the dialog with "exit" clears the dialog before the test ends.
        BoxAnswer exit("exit");
        PostMessageA(NamingDialog()->GetHWND(), WM_CLOSE, 0, 0);
        EXPECT_TRUE(PumpUntil([] { return NamingDialog() == nullptr; }, 3000));
    }
}

TEST(RecordingClock, ShowsHoursMinutesSecondsWithTheHourWrappingAfterADay) {
    const struct {
        int64_t seconds;
        const char* text;
    } cases[] = {{0, "00:00:00"},     {59, "00:00:59"},    {60, "00:01:00"},
                 {3599, "00:59:59"},  {3600, "01:00:00"},  {86399, "23:59:59"},
                 {86400, "00:00:00"}, {90061, "01:01:01"}, {-5, "00:00:00"}};
    // Hours wrap at 24 and negative input shows as zero. For example, 90061 s is 25 h 1 min 1 s
    // and shows as 01:01:01.
    for (const auto& c : cases) EXPECT_EQ(FormatBarClock(c.seconds), c.text) << c.seconds;
}

TEST_F(RecordingBar, ClockOfARecordingLongerThanADayWrapsItsHour) {
    auto store = MakeStore();
    Window w({{"nVideoMode", "1"}}, store.get());
    w.Click("start");
    // 25 h 1 min 1 s is 90061000 ms, the value whose clock text is checked against the formatter's
    // example above.
    clock_->Advance((25ull * 3600 + 61) * 1000);
    SendMessageA(w.Hwnd(), WM_TIMER, 1, 0);
    EXPECT_EQ(w.Text("state"), "01:01:01");
    w.Click("stop");
    BoxAnswer exit("exit");
    PostMessageA(NamingDialog()->GetHWND(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([] { return NamingDialog() == nullptr; }, 3000));
}

TEST_F(RecordingBar, ClosingTheWindowWhileRecordingAsksFirst) {
    auto store = MakeStore();
    Window w({{"nVideoMode", "1"}}, store.get());
    w.Click("start");
    {
        // Answering "continue" leaves the window open and keeps the recording going.
        BoxAnswer keep("continue");
        PostMessageA(w.Hwnd(), WM_CLOSE, 0, 0);
        EXPECT_TRUE(PumpUntil([&] { return keep.Answered(); }, 3000));
        Pump(100);
        EXPECT_EQ(keep.Text(), "录制功能运行中，关闭将退出录制，是否退出？");
    }
    EXPECT_TRUE(IsWindow(w.Hwnd()));
    EXPECT_EQ(store->GetState(), RecodeState::Recording);
    {
        BoxAnswer leave("exit");
        // The handle is saved first, because IsWindow must be polled after the window has been
        // destroyed.
        const HWND hwnd = w.Hwnd();
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hwnd); }, 3000));
        EXPECT_TRUE(leave.Answered());
    }
    // Not finished on this path: the file stays, unlisted.
    EXPECT_EQ(store->GetState(), RecodeState::Recording);
    // The recording was never finished, so no list file was created.
    EXPECT_EQ(ListText(), "<missing>");
}
