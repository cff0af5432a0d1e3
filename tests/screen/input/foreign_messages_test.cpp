// Another program posts every application message number to the running program's windows with
// values that are no texts, tasks or handles of the program: the program keeps running, and
// closes cleanly afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "input_fixture.h"
#include "running_program.h"

using namespace input_test;
using test_support::RunningProgram;
using test_support::WaitForPhoneVideoAndControl;
using test_support::WaitUntil;

namespace {

struct Search {
    DWORD pid;
    std::vector<HWND>* windows;
};

BOOL CALLBACK CollectChild(HWND hwnd, LPARAM param) {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    return TRUE;
}

BOOL CALLBACK CollectTopLevel(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != search->pid) return TRUE;
    search->windows->push_back(hwnd);
    EnumChildWindows(hwnd, &CollectChild, reinterpret_cast<LPARAM>(search->windows));
    return TRUE;
}

std::string ClassOf(HWND hwnd) {
    char name[128] = {};
    GetClassNameA(hwnd, name, sizeof(name));
    return name;
}

// The program's own windows: those of its classes (the module that registered the screen
// window's class) and the video's child window, which the program subclasses. Windows of the
// system's controls (tooltips, edit fields) are left out: their messages are the system's.
std::vector<HWND> ProgramWindows(const RunningProgram& program) {
    std::vector<HWND> all;
    Search search{program.Pid(), &all};
    EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&search));
    const ULONG_PTR programModule = GetClassLongPtrA(program.Screen(), GCLP_HMODULE);
    std::vector<HWND> own;
    for (HWND hwnd : all) {
        if (hwnd == program.Child() || GetClassLongPtrA(hwnd, GCLP_HMODULE) == programModule)
            own.push_back(hwnd);
    }
    return own;
}

// Posts, waiting a moment whenever the receiver's queue is full.
bool PostPatiently(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (PostMessageA(hwnd, message, wParam, lParam)) return true;
        if (!IsWindow(hwnd)) return false;
        Sleep(20);
    }
    return false;
}

TEST(ForeignMessages, EveryApplicationMessageWithForeignValuesLeavesTheProgramRunning) {
    RunningProgram program("input-foreign");
    ASSERT_TRUE(program.Ready());
    ASSERT_TRUE(WaitForPhoneVideoAndControl());
    Sleep(1000);  // the connection callback and the first pictures
    const std::vector<HWND> windows = ProgramWindows(program);
    ASSERT_GE(windows.size(), 3u) << "the screen window, the video's child and the controller";
    for (HWND hwnd : windows) printf("[ windows  ] %p %s\n", static_cast<void*>(hwnd), ClassOf(hwnd).c_str());

    // Values that are no object of the program: an address nothing is mapped at, and the address
    // of a page every process can read but not write (a pointer there is read without a fault and
    // is still no text, task or handle of the program's).
    const struct {
        WPARAM wParam;
        LPARAM lParam;
    } values[] = {
        {0x12345678u, 0x0BADF00D},
        {0x7FFE0000u, 0x7FFE0000},
    };
    // The application range (WM_APP to 0xBFFF), and the numbers of the WM_USER range that the
    // program, its parent client, its player and its toolkit use.
    std::vector<UINT> numbers;
    for (UINT message = WM_APP; message <= 0xBFFF; ++message) numbers.push_back(message);
    const UINT userNumbers[] = {WM_USER, WM_USER + 1, 1145, 3000, 3052, 3055, 3056, 3068, 3070, 3096, 3128,
                                3144,    3145,        3146, 8328, 8334, 8339, 8341, 8342, 8343, 8345};
    numbers.insert(numbers.end(), std::begin(userNumbers), std::end(userNumbers));
    size_t posted = 0;
    for (HWND hwnd : windows) {
        for (UINT message : numbers) {
            for (const auto& value : values) {
                ASSERT_TRUE(PostPatiently(hwnd, message, value.wParam, value.lParam))
                    << "message " << message << " to " << ClassOf(hwnd) << ": the program is gone";
                ++posted;
            }
        }
    }
    // Messages that name a window: one of another program dressed up as an edit field of the
    // program's toolkit.
    HWND impostor = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(impostor, nullptr);
    SetPropA(impostor, "UiEditControl", reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7FFE0000u)));
    for (HWND hwnd : windows) {
        const LPARAM named = reinterpret_cast<LPARAM>(impostor);
        ASSERT_TRUE(PostPatiently(hwnd, WM_COMMAND, MAKEWPARAM(1, EN_CHANGE), named));
        ASSERT_TRUE(PostPatiently(hwnd, WM_CTLCOLOREDIT, 0x12345678u, named));
        ASSERT_TRUE(PostPatiently(hwnd, WM_CTLCOLORSTATIC, 0x12345678u, named));
        posted += 3;
    }
    printf("[ figures  ] %zu messages posted to %zu windows\n", posted, windows.size());

    // All windows are the entry thread's, and posted messages are taken in order: once a turn to
    // landscape posted now has been carried out, everything before it has been handled too.
    auto landscape = [&] {
        RECT rc;
        return GetWindowRect(program.Screen(), &rc) && rc.right - rc.left > rc.bottom - rc.top;
    };
    ASSERT_TRUE(PostPatiently(program.Screen(), 3145, 0, 0));
    EXPECT_TRUE(WaitUntil([&] { return landscape() || !program.Running(); }, 180000));
    ASSERT_TRUE(PostPatiently(program.Screen(), 3145, 3, 0));
    EXPECT_TRUE(WaitUntil([&] { return !landscape() || !program.Running(); }, 30000));

    // Still running and answering; the window and the video's child are still there.
    ASSERT_TRUE(program.Running());
    DWORD_PTR answer = 0;
    EXPECT_NE(SendMessageTimeoutA(program.Screen(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0);
    EXPECT_TRUE(IsWindow(program.Screen()));
    EXPECT_TRUE(IsWindow(program.Child()));

    // A clean close: the parent is told, and the process ends with code 0.
    const size_t from = Parent().Messages().size();
    EXPECT_EQ(program.Close(), 0u);
    const std::vector<spine_test::ParentMessage> got = Parent().Messages();
    bool closed = false;
    for (size_t i = from; i < got.size(); ++i) closed = closed || got[i].message == 8328u;
    EXPECT_TRUE(closed) << "the close notice 8328 reached the parent";
    DestroyWindow(impostor);
}

}  // namespace
