// The running program between the simulated phone and the parent client stand-in: a click on the
// video leaves a touch mark on the phone, the clipboards follow each other without echo, Ctrl+C
// and Ctrl+V reach the phone, and in group sync the click reaches the parent instead.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <functional>
#include <string>

#include "input_fixture.h"

using namespace input_test;
using namespace spine_test;

namespace {

std::string PhoneStateText(const char* name) {
    cJSON* j = Phone().CommandJson("state");
    const char* value = cJSON_GetStringValue(cJSON_GetObjectItem(j, name));
    std::string text = value != nullptr ? value : "";
    cJSON_Delete(j);
    return text;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD ms) {
    const uint64_t deadline = NowMs() + ms;
    while (!condition()) {
        if (NowMs() > deadline) return false;
        Sleep(30);
    }
    return true;
}

void MouseClickAt(POINT pt) {
    SetCursorPos(pt.x, pt.y);
    Sleep(50);
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    SendInput(1, &in, sizeof(in));
    Sleep(80);
    in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(1, &in, sizeof(in));
    Sleep(150);
}

void Keys(std::initializer_list<WORD> keys) {
    for (WORD k : keys) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = k;
        SendInput(1, &in, sizeof(in));
    }
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = *it;
        in.ki.dwFlags = KEYEVENTF_KEYUP;
        SendInput(1, &in, sizeof(in));
    }
    Sleep(200);
}

class RunningProgram {
public:
    explicit RunningProgram(const std::string& name, std::map<std::string, std::string> overrides = {},
                            const char* extraFile = nullptr) {
        folder_ = FreshFolder(name);
        exe_ = InstallProgram(folder_);
        CopyFileA((BinDir() + "KVMediaView.dll").c_str(), (folder_ + "KVMediaView.dll").c_str(), FALSE);
        if (extraFile != nullptr) {
            CopyFileA((BinDir() + extraFile).c_str(), (folder_ + extraFile).c_str(), FALSE);
        }
        CreateDirectoryA((folder_ + "Log").c_str(), nullptr);
        WriteWholeFile(folder_ + "Log\\config.txt", "");
        started_ = process_.Start(exe_, PhoneLaunch(overrides));
        if (started_) screen_ = WaitForWindow(process_.Pid(), "ScreenWnd", 15000);
        // The video's child window comes with the layout, a little after the window itself.
        const uint64_t deadline = NowMs() + 10000;
        while (screen_ != nullptr && child_ == nullptr && NowMs() < deadline) {
            child_ = FindWindowExA(screen_, nullptr, "BUTTON", "vedio");
            if (child_ == nullptr) Sleep(50);
        }
    }
    ~RunningProgram() { Close(); }
    void Close() {
        if (screen_ != nullptr) PostMessageA(screen_, WM_CLOSE, 2, 0);
        screen_ = nullptr;
        if (process_.WaitExit(10000) == STILL_ACTIVE) process_.Kill();
    }
    bool Ready() const { return started_ && screen_ != nullptr && child_ != nullptr; }
    HWND Screen() const { return screen_; }
    HWND Child() const { return child_; }
    POINT ChildCentre() const {
        RECT rc;
        GetWindowRect(child_, &rc);
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    std::string LogText() const {
        std::string all;
        for (const std::string& file : FilesIn(folder_ + "Log\\", "*.log")) all += ReadWholeFile(folder_ + "Log\\" + file);
        return all;
    }

private:
    std::string folder_, exe_;
    Process process_;
    bool started_ = false;
    HWND screen_ = nullptr, child_ = nullptr;
};

bool WaitForPhoneVideoAndControl() {
    return WaitUntil([] { return Phone().StateNumber("framesSent") > 0 && Phone().StateNumber("controlClients") > 0; },
                     15000);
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
    EXPECT_NE(program.LogText().find("OnClipboardChange SIZE>1000 quit"), std::string::npos);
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
    EXPECT_EQ(got[0].rfind(R"({"szFun":"FunOnTouchEvent","nOrderID":123456,"jsonData":{"count":1,"status":0,)", 0), 0u)
        << got[0];
    EXPECT_NE(got[1].find(R"("status":1)"), std::string::npos) << got[1];
    std::string text;
    EXPECT_FALSE(Phone().WaitCall("OnTouchEvent", since, &text, 500));
}

}  // namespace

TEST(ProgramInput, ShellConsoleBesideTheWindowRunsCommandsOnThePhone) {
    // The console program is found beside the program, as it is installed.
    RunningProgram program("input-console", {{"nShowADB", "1"}, {"szDevName", "\"控制台手机\""}}, "Kestrix.exe");
    ASSERT_TRUE(program.Ready());
    ASSERT_TRUE(WaitForPhoneVideoAndControl());
    HWND console = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (console = FindWindowA("#32770", "控制台手机")) != nullptr; }, 15000));
    // Placed at the phone window's right edge, top aligned.
    EXPECT_TRUE(WaitUntil(
        [&] {
            RECT screen, box;
            GetWindowRect(program.Screen(), &screen);
            GetWindowRect(console, &box);
            return box.left == screen.right && box.top == screen.top;
        },
        5000));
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
