// F4, F5 and F6 through the program's global keyboard hook, pressed as real keys (SendInput)
// while another program's window has the focus: the running program records a click on the
// phone, its naming dialog saves the plan under the offered name, the parent client hears of
// it, and the plan is in the plan list under the user's Documents folder.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <algorithm>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "recording/recode_paths.h"
#include "running_program.h"

using namespace input_test;
using namespace spine_test;
using test_support::Keys;
using test_support::MouseClickAt;
using test_support::RunningProgram;
using test_support::WaitUntil;

namespace {

// Usage event codes of the recording bar.
const char kStatStarted[] = "100013";
const char kStatPaused[] = "100014";
const char kStatStopped[] = "100015";
const char kStatSaved[] = "100019";

// A plain window of this process that holds the focus while the keys are pressed. It ignores
// close requests: Alt+F4 is one of the keys pressed.
class FocusWindow {
public:
    FocusWindow(int x, int y) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "HotkeyFocusWnd";
        RegisterClassA(&wc);
        hwnd_ = CreateWindowExA(0, wc.lpszClassName, "another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, x,
                                y, 240, 160, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~FocusWindow() {
        if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    }
    HWND Hwnd() const { return hwnd_; }
    // Brings the window to the front with the keyboard focus.
    bool Focus() {
        SetForegroundWindow(hwnd_);
        SetFocus(hwnd_);
        Pump(100);
        if (GetForegroundWindow() == hwnd_) return true;
        // The system may refuse a program the foreground while another one holds it; a click
        // on the window, as a user would do, makes it the active one.
        RECT rc;
        GetWindowRect(hwnd_, &rc);
        MouseClickAt(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
        Pump(200);
        return GetForegroundWindow() == hwnd_;
    }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_CLOSE) return 0;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    HWND hwnd_ = nullptr;
};

// The plan list and the recordings of the user's Documents folder, as the program finds them;
// what the test finds there is put back afterwards.
class RecodeFolderGuard {
public:
    RecodeFolderGuard() : dir_(RecodeDirPath(GetDocumentsDir())), list_(RecodeListPath(GetDocumentsDir())) {
        hadList_ = FileExists(list_);
        if (hadList_) {
            saved_ = ReadWholeFile(list_);
            DeleteFileA(list_.c_str());
        }
        before_ = Recordings();
    }
    ~RecodeFolderGuard() {
        for (const std::string& file : NewRecordings()) DeleteFileA((dir_ + file).c_str());
        DeleteFileA(list_.c_str());
        if (hadList_) WriteWholeFile(list_, saved_);
    }
    std::vector<std::string> Recordings() const {
        return FolderExists(dir_) ? FilesIn(dir_, "*.re") : std::vector<std::string>{};
    }
    std::vector<std::string> NewRecordings() const {
        std::vector<std::string> fresh;
        for (const std::string& file : Recordings()) {
            if (std::find(before_.begin(), before_.end(), file) == before_.end()) fresh.push_back(file);
        }
        return fresh;
    }
    const std::string& Dir() const { return dir_; }
    std::string ListText() const {
        return FileExists(list_) ? ReadWholeFile(list_) : std::string("<missing>");
    }

private:
    std::string dir_, list_, saved_;
    bool hadList_ = false;
    std::vector<std::string> before_;
};

// Event codes the statistics program beside the program was started with, in order.
std::vector<std::string> StatCodes(const RunningProgram& program) {
    std::vector<std::string> codes;
    const std::string path = program.Folder() + "QXWebStatistics.log";
    if (!FileExists(path)) return codes;
    const std::string log = ReadWholeFile(path);
    size_t pos = 0;
    while (pos < log.size()) {
        const size_t end = log.find('\n', pos);
        if (end == std::string::npos) break;
        const std::string line = log.substr(pos, end - pos);
        const size_t program = line.find("QXWebStatistics.exe");
        const size_t start = line.find(' ', program == std::string::npos ? 0 : program);
        if (start != std::string::npos)
            codes.push_back(line.substr(start + 1, line.find(' ', start + 1) - start - 1));
        pos = end + 1;
    }
    return codes;
}

bool HasCode(const std::vector<std::string>& codes, const char* code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The program's visible naming dialog, or nullptr.
HWND NamingDialogOf(const RunningProgram& program) {
    for (const auto& window : WindowsOf(program.Pid())) {
        if (window.second == "RecodeWnd" && IsWindowVisible(window.first)) return window.first;
    }
    return nullptr;
}

// The middle of the dialog's "sure" button ("确认并保存", 120 x 34, centred at the foot of the
// 335 x 195 layout recode.xml), in screen coordinates.
POINT SureButtonOf(HWND dialog) {
    POINT pt{16 + (335 - 32) / 2, 195 - 16 - 34 / 2};
    ClientToScreen(dialog, &pt);
    return pt;
}

std::vector<unsigned> ParentMessageNumbersFrom(size_t from) {
    std::vector<unsigned> numbers;
    const std::vector<ParentMessage> all = Parent().Messages();
    for (size_t i = from; i < all.size(); ++i) numbers.push_back(all[i].message);
    return numbers;
}

}  // namespace

TEST(ProgramHotkeys, KeysPressedInAnotherWindowRecordAClickAndSaveTheOfferedPlanName) {
    RecodeFolderGuard folder;
    RunningProgram program("input-hotkeys", {{"nVideoMode", "1"}});
    ASSERT_TRUE(program.Ready());
    ASSERT_TRUE(test_support::WaitForPhoneVideoAndControl());
    Sleep(1500);  // the connection callback and the first pictures

    RECT screenRect;
    GetWindowRect(program.Screen(), &screenRect);
    // Beside the program's window, so that a click on it lands on no part of the program.
    const int x = screenRect.right + 280 <= GetSystemMetrics(SM_CXSCREEN) ? screenRect.right + 20
                  : screenRect.left >= 280                                ? screenRect.left - 260
                                           : GetSystemMetrics(SM_CXSCREEN) - 260;
    FocusWindow other(x, 600);
    ASSERT_NE(other.Hwnd(), nullptr);
    ASSERT_TRUE(other.Focus());

    // While idle: F5, F4 with Ctrl, Shift or Alt, and F6 do nothing.
    const size_t statsBefore = StatCodes(program).size();
    Keys({VK_F5});
    Keys({VK_CONTROL, VK_F4});
    Keys({VK_SHIFT, VK_F4});
    Keys({VK_MENU, VK_F4});
    Keys({VK_F6});
    Pump(1000);
    EXPECT_TRUE(folder.NewRecordings().empty());
    EXPECT_EQ(NamingDialogOf(program), nullptr);
    std::vector<std::string> codes = StatCodes(program);
    codes.erase(codes.begin(), codes.begin() + std::min(statsBefore, codes.size()));
    EXPECT_FALSE(HasCode(codes, kStatStarted) || HasCode(codes, kStatPaused) || HasCode(codes, kStatStopped));
    EXPECT_TRUE(IsWindow(other.Hwnd()));
    EXPECT_EQ(GetForegroundWindow(), other.Hwnd()) << "the keys went to another window";

    // F4 starts the recording: its file appears.
    Keys({VK_F4});
    ASSERT_TRUE(WaitUntil([&] { return folder.NewRecordings().size() == 1; }, 5000))
        << "F4 did not start a recording";
    EXPECT_TRUE(WaitUntil([&] { return HasCode(StatCodes(program), kStatStarted); }, 5000));
    const std::string recording = folder.NewRecordings()[0];

    // A click on the phone picture is sent marked for recording.
    const unsigned long long since = Phone().LastCall();
    MouseClickAt(program.ChildCentre());
    std::string touch;
    ASSERT_TRUE(Phone().WaitCall("OnTouchEvent", since, &touch, 5000));
    EXPECT_NE(touch.find("\"recode\":true"), std::string::npos) << touch;

    // F6 in the other window stops it: the naming dialog opens.
    ASSERT_TRUE(other.Focus());
    Keys({VK_F6});
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (dialog = NamingDialogOf(program)) != nullptr; }, 5000))
        << "F6 opened no dialog";
    EXPECT_TRUE(WaitUntil([&] { return HasCode(StatCodes(program), kStatStopped); }, 5000));

    // "确认并保存" with the offered name.
    const size_t parentFrom = Parent().Messages().size();
    Sleep(300);
    MouseClickAt(SureButtonOf(dialog));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }, 5000)) << "the dialog stayed";
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::vector<unsigned> got = ParentMessageNumbersFrom(parentFrom);
            return std::count(got.begin(), got.end(), 8342u) > 0;
        },
        5000));
    std::vector<unsigned> got = ParentMessageNumbersFrom(parentFrom);
    got.erase(std::remove_if(got.begin(), got.end(), [](unsigned m) { return m != 8341u && m != 8342u; }),
              got.end());
    EXPECT_EQ(got, (std::vector<unsigned>{8341u, 8342u}));
    EXPECT_TRUE(WaitUntil([&] { return HasCode(StatCodes(program), kStatSaved); }, 5000));

    // The plan list holds the plan under the offered name, pointing at the recording, which holds
    // the click.
    const std::string list = folder.ListText();
    cJSON* root = cJSON_Parse(list.c_str());
    ASSERT_NE(root, nullptr) << list;
    const cJSON* plans = cJSON_GetObjectItem(root, "list");
    ASSERT_EQ(cJSON_GetArraySize(plans), 1) << list;
    const cJSON* plan = cJSON_GetArrayItem(plans, 0);
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItem(plan, "szObjName")), "默认方案") << list;
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItem(plan, "szFileName")), recording.c_str()) << list;
    cJSON_Delete(root);
    EXPECT_NE(ReadWholeFile(folder.Dir() + recording).find("FunOnTouchEvent"), std::string::npos);
}
