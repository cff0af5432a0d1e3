// The phone window as part of the running program: shown with its title, the set-up reported to
// the statistics program, the saved size used by the next start.
#include <gtest/gtest.h>

#include "process_support.h"
#include "ui_test_support.h"

using namespace spine_test;

TEST(ScreenProcess, WindowIsShownAndItsSetUpIsReported) {
    const std::string folder = FreshFolder("screen-shown");
    const std::string exe = InstallProgram(folder);
    CreateDirectoryA((folder + "cache").c_str(), nullptr);
    WriteWholeFile(folder + "cache\\screen.ini", "[screen]\r\nwidth=600\r\nheight=1000\r\n");
    Process program;
    ASSERT_TRUE(program.Start(exe, LaunchJson({{"szDevName", "\"云机A\""}, {"szPhoneName", "\"P9\""}})));
    HWND screen = WaitForWindow(program.Pid(), "ScreenWnd", 15000);
    ASSERT_NE(screen, nullptr);
    const uint64_t deadline = NowMs() + 5000;
    while (!IsWindowVisible(screen) && NowMs() < deadline) Sleep(20);
    EXPECT_TRUE(IsWindowVisible(screen));
    char caption[64] = {};
    GetWindowTextA(screen, caption, sizeof(caption));
    EXPECT_STREQ(caption, "云机A");
    RECT rc;
    GetWindowRect(screen, &rc);
    EXPECT_EQ(rc.right - rc.left, 600);
    EXPECT_EQ(rc.bottom - rc.top, 1000);
    // The statistics program gets exactly this command line (found by the system's search).
    const std::string expected = "QXWebStatistics.exe 100000 123456 u-42\r\n";
    std::string log;
    while (NowMs() < deadline + 5000) {
        log = FilesIn(folder, "QXWebStatistics.log").empty() ? ""
                                                             : ReadWholeFile(folder + "QXWebStatistics.log");
        if (!log.empty()) break;
        Sleep(50);
    }
    EXPECT_EQ(log, expected);

    // What the user sees: the skinned window with its title bar, tool column and the phone area.
    SetForegroundWindow(screen);
    Sleep(500);
    const test::Picture picture = test::Screenshot(screen, "screen_window_started");
    ASSERT_EQ(picture.width, 600);
    const RECT titleBar{0, 0, picture.width, 30};
    EXPECT_GT(picture.CountNear(titleBar, 0x2B3038, 8), picture.width * 20);  // the bar's colour
    const RECT phoneArea{20, 60, 400, 900};
    EXPECT_GT(picture.CountNear(phoneArea, 0x000000, 8), 300 * 700);  // black until the video draws
    PostMessageA(screen, WM_CLOSE, 2, 0);
    EXPECT_EQ(program.WaitExit(10000), 0u);
}
