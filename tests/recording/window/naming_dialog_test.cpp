// The naming dialog: names it refuses (the dialog stays), names it trims, the close question,
// and a plan list it cannot write to.
#include <gtest/gtest.h>

#include "recording/recode_dlg.h"
#include "ui/button.h"
#include "window_fixture.h"

using namespace window_test;

namespace {

class NamingDialogTest : public RecordingTest {
protected:
    // Records one second in a recording-mode window and stops: the dialog opens.
    void RecordAndStop(Window& w) {
        // One second of manual-clock time passes between start and stop.
        w.Dlg().RecordingStartAction();
        clock_->Advance(1000);
        w.Dlg().RecordingStopAction();
        // An ASSERT inside a void helper returns only from the helper; the calling test goes on.
        ASSERT_NE(NamingDialog(), nullptr);
    }
    // Types the name and clicks "sure"; a box that comes is answered with its only button.
    std::string Submit(const std::string& name) {
        ui::CSkinWindow* dialog = NamingDialog();
        // The sentinel text makes a missing dialog fail against any expected box text, including
        // the empty text of an accepted name.
        if (dialog == nullptr) return "<no dialog>";
        dialog->FindControl("filename")->SetText(name);
        // The answer is set up before the click, so a box raised by the click is answered at once.
        // Accepted names expect an empty text, meaning no box came.
        BoxAnswer answer("exit");
        dynamic_cast<ui::CButtonUI*>(dialog->FindControl("sure"))->Activate();
        // The short pump lets the messages posted by the click run before the answer is read.
        Pump(50);
        return answer.Text();
    }
};

}  // namespace

TEST_F(NamingDialogTest, RefusedNamesKeepTheDialogOpen) {
    // CreateDirectoryA makes only the last folder of a path, so the three levels are made one at a
    // time. A folder that already exists is left as it is.
    CreateDirectoryA(docs_.c_str(), nullptr);
    CreateDirectoryA((docs_ + "\\tavlo").c_str(), nullptr);
    CreateDirectoryA((docs_ + "\\tavlo\\recode").c_str(), nullptr);
    const std::string list = "{\"list\":[" + Entry("20240101000000.re", "A1", "9") + "]}";
    WriteBytes(ListPath(), list);
    auto store = MakeStore();
    Window w({{"nVideoMode", "1"}}, store.get());
    RecordAndStop(w);

    const struct {
        const char* name;
        const char* box;
    } refused[] = {
        {"", "方案名不能为空"},
        {"   ", "方案名不能为空"},
        {"\t \r\n", "方案名不能为空"},
        {"A1", "方案名已存在，请换个方案名再试"},
        {"  A1  ", "方案名已存在，请换个方案名再试"},
    };
    // Blank and whitespace-only names count as empty. Names are trimmed before the duplicate
    // check, so "  A1  " collides with "A1". Each refusal leaves the dialog open and the store
    // Stopped.
    for (const auto& c : refused) {
        EXPECT_EQ(Submit(c.name), c.box) << "[" << c.name << "]";
        EXPECT_NE(NamingDialog(), nullptr) << c.name;
        EXPECT_EQ(store->GetState(), RecodeState::Stopped) << c.name;
    }
    // The list is unchanged byte for byte after all five refusals.
    EXPECT_EQ(ListText(), list);

    // "A" is not "A1": accepted.
    const size_t parent = ParentCount();
    // "A" is only a prefix of "A1", and the duplicate check compares whole names.
    EXPECT_EQ(Submit("A"), "");
    EXPECT_TRUE(PumpUntil([] { return NamingDialog() == nullptr; }, 2000));
    // The new plan is appended after the existing entry, separated by a comma.
    EXPECT_EQ(ListText(), "{\"list\":[" + Entry("20240101000000.re", "A1", "9") + "," +
                              Entry("20240305081502.re", "A", "1") + "]}");
    // After the save, exactly two messages go to the parent, 8341 before 8342.
    const auto sent = WaitParentMessages(parent, 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].message, 8341u);
    EXPECT_EQ(sent[1].message, 8342u);
}

TEST_F(NamingDialogTest, NamesAreSavedTrimmedAndEscaped) {
    auto store = MakeStore();
    Window w({{"nVideoMode", "1"}}, store.get());
    const struct {
        const char* typed;
        const char* listed;  // as the list file spells it
    } cases[] = {
        {"  计划 一  ", "计划 一"},
        {"\tplan\t", "plan"},
        {"a\"b\\c", "a\\\"b\\\\c"},
    };
    std::string entries;
    for (const auto& c : cases) {
        // The file name is taken from the clock before recording, because the clock moves on by
        // 1000 ms during RecordAndStop.
        const std::string file = RecodeFileName(clock_->LocalTime());
        RecordAndStop(w);
        EXPECT_EQ(Submit(c.typed), "") << c.typed;
        ASSERT_TRUE(PumpUntil([] { return NamingDialog() == nullptr; }, 2000)) << c.typed;
        // Entries accumulate across the loop, so every earlier plan must still be in the list.
        entries += (entries.empty() ? "" : ",") + Entry(file, c.listed, "1");
        // The list is JSON, so the typed a"b\c is expected as a\"b\\c.
        EXPECT_EQ(ListText(), "{\"list\":[" + entries + "]}");
        // The store remembers the trimmed form of the name as used.
        EXPECT_TRUE(store->IsNameUsed(TrimPlanName(c.typed)));
    }
}

TEST_F(NamingDialogTest, CloseAsksWhileARecordingIsOpenAndDiscardsOnExit) {
    auto store = MakeStore();
    Window w({{"nVideoMode", "1"}}, store.get());
    RecordAndStop(w);
    HWND dialog = NamingDialog()->GetHWND();
    {
        // Answering "continue" keeps the dialog open, the store Stopped and the bar as it was at
        // the stop.
        BoxAnswer keep("continue");
        dynamic_cast<ui::CButtonUI*>(NamingDialog()->FindControl("close"))->Activate();
        EXPECT_TRUE(PumpUntil([&] { return keep.Answered(); }, 3000));
        Pump(50);
        EXPECT_EQ(keep.Text(), "录制功能运行中，关闭将退出录制，是否退出？");
    }
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_EQ(store->GetState(), RecodeState::Stopped);
    EXPECT_TRUE(w.Visible("state"));  // the bar as at the stop
    {
        BoxAnswer leave("exit");
        dynamic_cast<ui::CButtonUI*>(NamingDialog()->FindControl("close"))->Activate();
        EXPECT_TRUE(PumpUntil([&] { return !IsWindow(dialog); }, 3000));
    }
    // Answering "exit" returns the store to Idle, creates no list file and leaves the recorded
    // file on disk.
    EXPECT_EQ(store->GetState(), RecodeState::Idle);
    EXPECT_EQ(ListText(), "<missing>");
    EXPECT_EQ(ReadBytes(RecodeDir() + "20240305081502.re"), "sleep1000\n");  // kept, unlisted
    EXPECT_FALSE(w.Visible("state"));
    EXPECT_TRUE(w.Visible("recodestart"));
    EXPECT_EQ(w.Text("start"), "开始录制操作(F4)");
}

TEST_F(NamingDialogTest, APlanListThatIsNoListIsKeptAndTheUserIsTold) {
    CreateDirectoryA(docs_.c_str(), nullptr);
    CreateDirectoryA((docs_ + "\\tavlo").c_str(), nullptr);
    CreateDirectoryA((docs_ + "\\tavlo\\recode").c_str(), nullptr);
    const std::string damaged = "{\"list\":[{\"szFileName\":";  // cut off
    WriteBytes(ListPath(), damaged);
    auto store = MakeStore();
    Window w({{"nVideoMode", "1"}}, store.get());
    RecordAndStop(w);
    const size_t parent = ParentCount();
    // The damaged list cannot be parsed. The save reports this in a box, yet the dialog still
    // closes and the store goes Idle.
    EXPECT_EQ(Submit("B"), "方案保存失败：方案列表文件已损坏，本次录制未加入方案列表");
    EXPECT_TRUE(PumpUntil([] { return NamingDialog() == nullptr; }, 2000));
    // The damaged bytes are kept as they were, not overwritten.
    EXPECT_EQ(ListText(), damaged);
    EXPECT_EQ(store->GetState(), RecodeState::Idle);
    // The pump gives a late parent message time to arrive before the check.
    Pump(300);
    EXPECT_TRUE(ParentMessagesFrom(parent).empty()) << "no saved-plan notice for a plan that is not listed";
    EXPECT_TRUE(w.Visible("recodestart"));
}
