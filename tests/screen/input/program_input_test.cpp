// The running program between the simulated phone and the parent client stand-in: a click on the
// video leaves a touch mark on the phone, the clipboards follow each other without echo, Ctrl+C
// and Ctrl+V reach the phone, and in group sync the click reaches the parent instead.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <cstdio>
#include <string>

#include "input_fixture.h"
#include "running_program.h"

using namespace input_test;
using namespace spine_test;
using test_support::Keys;
using test_support::MouseClickAt;
using test_support::RunningProgram;
using test_support::WaitForPhoneVideoAndControl;
using test_support::WaitUntil;

namespace {

std::string PhoneStateText(const char* name) {
    cJSON* j = Phone().CommandJson("state");
    const char* value = cJSON_GetStringValue(cJSON_GetObjectItem(j, name));
    std::string text = value != nullptr ? value : "";
    cJSON_Delete(j);
    return text;
}

TEST(ProgramInput, ClickOnTheVideoLeavesATouchMarkOnThePhone) {
    RunningProgram program("input-click");
    ASSERT_TRUE(program.Ready());
    ASSERT_TRUE(WaitForPhoneVideoAndControl());
    Sleep(1500);  // the connection callback and the first pictures
    const double strokes = Phone().StateNumber("strokes");
    const unsigned long long since = Phone().LastCall();
    SetForegroundWindow(program.Screen());
    MouseClickAt(program.ChildCentre());
    std::string text;
    ASSERT_TRUE(Phone().WaitCall("OnTouchEvent", since, &text, 5000));
    EXPECT_TRUE(WaitUntil([&] { return Phone().StateNumber("strokes") > strokes; }, 5000));
}

TEST(ProgramInput, ClipboardCopiedBeforeTheStartStaysOnTheComputer) {
    // In group sync the clipboard's text goes to the parent (and from there to every synced
    // phone): only what is copied while the window runs.
    ASSERT_TRUE(PutClipboard("copied-before-start"));
    const size_t from = ParentCount();
    RunningProgram program("input-clipboard-start", {{"nShowMult", "2"}});
    ASSERT_TRUE(program.Ready());
    ASSERT_TRUE(WaitForPhoneVideoAndControl());
    Sleep(1500);
    ASSERT_TRUE(PutClipboard("copied-while-running"));
    ASSERT_TRUE(WaitUntil([&] { return !InputEventsFrom(from).empty(); }, 5000));
    Sleep(300);
    const std::vector<std::string> got = InputEventsFrom(from);
    ASSERT_EQ(got.size(), 1u) << got[0];
    EXPECT_EQ(got[0], R"({"szFun":"FunOnSetClipBoard","nOrderID":123456,"szText":"copied-while-running"})");
}

TEST(ProgramInput, ClipboardsFollowEachOtherWithoutEcho) {
    RunningProgram program("input-clipboard");
    ASSERT_TRUE(program.Ready());
    ASSERT_TRUE(WaitForPhoneVideoAndControl());
    Sleep(1500);

    // Copied on the computer: the phone's clipboard gets it.
    ASSERT_TRUE(PutClipboard(Gbk(u8"本地复制")));
    EXPECT_TRUE(WaitUntil([] { return PhoneStateText("clipboard") == u8"本地复制"; }, 5000));

    // Too large a block: nothing is sent, the log says why.
    unsigned long long since = Phone().LastCall();
    ASSERT_TRUE(PutClipboard(std::string(2000, 'x')));
    std::string text;
    EXPECT_FALSE(Phone().WaitCall("OnSetClipBoard", since, &text, 1500));

    // Copied on the phone: the local clipboard gets it, and it is not sent back.
    since = Phone().LastCall();
    Phone().Command(u8"clipboard 手机文本");
    EXPECT_TRUE(WaitUntil([] { return ReadClipboard() == Gbk(u8"手机文本"); }, 5000));
    EXPECT_FALSE(Phone().WaitCall("OnSetClipBoard", since, &text, 1500)) << text;

    // The next local copy goes to the phone again (the skip was used up by the echo).
    ASSERT_TRUE(PutClipboard("again"));
    EXPECT_TRUE(WaitUntil([] { return PhoneStateText("clipboard") == "again"; }, 5000));

    // The log is read once the program has closed it.
    program.Close();
    const std::string log = program.LogText();
    EXPECT_NE(log.find("OnClipboardChange SIZE>1000 quit"), std::string::npos);
    if (HasFailure()) printf("[ program log ]\n%s\n", log.c_str());  // what the program saw of the clipboard
}

TEST(ProgramInput, CtrlCFetchesThePhoneClipboardAndCtrlVPastes) {
    RunningProgram program("input-keys");
    ASSERT_TRUE(program.Ready());
    ASSERT_TRUE(WaitForPhoneVideoAndControl());
    Sleep(1500);
    SetForegroundWindow(program.Screen());
    Sleep(200);
    Phone().Command("clipboard from-phone");
    ASSERT_TRUE(WaitUntil([] { return ReadClipboard() == "from-phone"; }, 5000));
    ASSERT_TRUE(PutClipboard("local-text"));
    ASSERT_TRUE(WaitUntil([] { return PhoneStateText("clipboard") == "local-text"; }, 5000));
    Phone().Command("clipboard phone-second");  // the phone's clipboard changes; the local one follows
    ASSERT_TRUE(WaitUntil([] { return ReadClipboard() == "phone-second"; }, 5000));
    ASSERT_TRUE(PutClipboard("paste-me"));
    Sleep(500);
    Keys({VK_CONTROL, 'V'});
    EXPECT_TRUE(WaitUntil([] { return PhoneStateText("pasted") == "paste-me"; }, 5000));
    const unsigned long long since = Phone().LastCall();
    Keys({VK_CONTROL, 'C'});
    std::string text;
    EXPECT_TRUE(Phone().WaitCall("QueryCopyClipBoard", since, &text, 5000));
}

TEST(ProgramInput, InGroupSyncTheClickReachesTheParent) {
    RunningProgram program("input-sync", {{"nShowMult", "2"}});
    ASSERT_TRUE(program.Ready());
    ASSERT_TRUE(WaitForPhoneVideoAndControl());
    Sleep(1500);
    const size_t from = Parent().Messages().size();
    const unsigned long long since = Phone().LastCall();
    SetForegroundWindow(program.Screen());
    MouseClickAt(program.ChildCentre());
    ASSERT_TRUE(WaitUntil([&] { return InputEventsFrom(from).size() >= 2; }, 5000));
    const std::vector<std::string> got = InputEventsFrom(from);
    EXPECT_EQ(
        got[0].rfind(R"({"szFun":"FunOnTouchEvent","nOrderID":123456,"jsonData":{"count":1,"status":0,)", 0),
        0u)
        << got[0];
    EXPECT_NE(got[1].find(R"("status":1)"), std::string::npos) << got[1];
    std::string text;
    EXPECT_FALSE(Phone().WaitCall("OnTouchEvent", since, &text, 500));
}

}  // namespace

TEST(ProgramInput, ShellConsoleBesideTheWindowRunsCommandsOnThePhone) {
    // The console program is found beside the program, as it is installed.
    RunningProgram program("input-console", {{"nShowADB", "1"}, {"szDevName", "\"控制台手机\""}},
                           "Kestrix.exe");
    ASSERT_TRUE(program.Ready());
    ASSERT_TRUE(WaitForPhoneVideoAndControl());
    HWND console = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (console = FindWindowA("#32770", "控制台手机")) != nullptr; }, 15000));
    // Placed at the phone window's right edge, top aligned, where there is room for it.
    SetWindowPos(program.Screen(), nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(WaitUntil(
        [&] {
            RECT screen, box;
            GetWindowRect(program.Screen(), &screen);
            GetWindowRect(console, &box);
            return box.left == screen.right && box.top == screen.top;
        },
        5000));
    // Near the screen's right edge it goes to the other side, and where neither side has room it
    // overlaps the window at the screen's edge: never off the screen.
    RECT work;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT phone, box;
    GetWindowRect(program.Screen(), &phone);
    GetWindowRect(console, &box);
    const LONG phoneWidth = phone.right - phone.left, boxWidth = box.right - box.left;
    SetWindowPos(program.Screen(), nullptr, work.right - phoneWidth - 10, work.top + 40, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(WaitUntil(
        [&] {
            GetWindowRect(program.Screen(), &phone);
            GetWindowRect(console, &box);
            return box.left == phone.left - boxWidth && box.top == phone.top;
        },
        5000))
        << box.left << "," << box.top << " beside " << phone.left << "," << phone.top;
    const LONG squeezedLeft = work.left + boxWidth / 2;  // no room on the left either
    SetWindowPos(program.Screen(), nullptr, squeezedLeft, work.top + 40, work.right - squeezedLeft - 10,
                 phone.bottom - phone.top, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(WaitUntil(
        [&] {
            GetWindowRect(program.Screen(), &phone);
            GetWindowRect(console, &box);
            return box.right == work.right && box.left >= work.left && box.top == phone.top;
        },
        5000))
        << box.left << "," << box.right << " of " << work.right;
    // A typed shell command runs on the phone; its answer comes back into the console.
    SetDlgItemTextA(console, 1001, "shell echo hello-from-console");
    SendMessageA(console, WM_COMMAND, IDOK, 0);
    auto output = [&] {
        char text[8192] = {};
        GetDlgItemTextA(console, 1002, text, sizeof(text));
        return std::string(text);
    };
    EXPECT_TRUE(WaitUntil([&] { return output().find("hello-from-console") != std::string::npos; }, 10000))
        << output();
    program.Close();
    // The console goes with the window.
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(console); }, 5000));
}
