// vidlomo.exe as a real process: refused launches, one process per window number, the close
// notice, a hung parent and the log files it writes.
#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "common/parent_link.h"
#include "process_support.h"

using namespace spine_test;

namespace {

// How long a start may take to show MainWnd; the bound allows for a slow machine.
constexpr DWORD kStartTimeoutMs = 15000;

// A window of the process named MainWnd or ScreenWnd, or any visible window of it, counts as the
// program having shown itself.
bool HasProgramWindow(DWORD pid) {
    for (const auto& window : WindowsOf(pid)) {
        if (window.second == "MainWnd" || window.second == "ScreenWnd" || IsWindowVisible(window.first))
            return true;
    }
    return false;
}

// Runs the program until it ends, watching for any window of its own meanwhile.
struct RunResult {
    // When the process never started, the value stays STILL_ACTIVE, so a failed start cannot pass
    // as exit code 0.
    DWORD exitCode = STILL_ACTIVE;
    bool sawWindow = false;
};

// Polls every millisecond, so even a window that shows only briefly before the program ends is
// seen.
RunResult RunToEnd(const std::string& exe, const std::string& arguments, DWORD timeoutMs = 10000) {
    RunResult result;
    Process process;
    if (!process.Start(exe, arguments)) return result;
    const uint64_t deadline = NowMs() + timeoutMs;
    while (process.Running() && NowMs() < deadline) {
        if (HasProgramWindow(process.Pid())) result.sawWindow = true;
        Sleep(1);
    }
    result.exitCode = process.WaitExit(0);
    return result;
}

// Asks the program's screen window to close the way the close button does.
void CloseScreen(const Process& process, WPARAM reason = 0) {
    // ASSERT_NE in a void helper only leaves this helper, and the calling test goes on after it.
    HWND screen = WaitForWindow(process.Pid(), "ScreenWnd", 2000);
    ASSERT_NE(screen, nullptr);
    PostMessageA(screen, WM_CLOSE, reason, 0);
}

// The close report the program sends must equal parent_link's direct report text for action code
// 8002, terminating zero included.
std::string ExpectedCloseReport(const std::string& launch) {
    return parent_link::BuildDirectReportText(launch, 8002) + std::string(1, '\0');
}

}  // namespace

TEST(Program, RefusedLaunchesEndQuietly) {
    const std::string folder = FreshFolder("refused");
    const std::string exe = InstallProgram(folder);
    // Log\config.txt is the marker that turns logging on, so a launch that got as far as logging
    // would leave a .log file, which the end of the test looks for.
    CreateDirectoryA((folder + "Log").c_str(), nullptr);
    WriteWholeFile(folder + "Log\\config.txt", "");  // the log would be written if anything ran
    ParentStandin parent(folder + "parent.log");
    ASSERT_TRUE(parent.Start("--no-reply"));

    // The fixed seed 7 gives the same random line on every run.
    std::mt19937 random(7);
    std::string randomLine(32000, ' ');  // about the longest command line the system passes on
    // Values run from 2 to 255, so no zero byte ends the text early.
    for (char& c : randomLine) c = static_cast<char>(random() % 254 + 2);
    // Quotes become 'q', so none of them changes how the line is split into arguments.
    for (char& c : randomLine) {
        if (c == '"') c = 'q';
    }
    // Each case spoils the launch in its own way: fields overridden in LaunchJson's object, an
    // empty object, text that is not JSON, nothing at all, the object cut after 100 characters,
    // and the random line.
    const std::string cases[] = {
        LaunchJson({{"nOrderID", ""}}),
        LaunchJson({{"nBroadHW", ""}}),
        LaunchJson({{"nOrderID", "0"}}),
        LaunchJson({{"nOrderID", "\"5\""}}),
        LaunchJson({{"szDevName", "12"}}),
        "{}",
        "not json at all",
        "",
        LaunchJson().substr(0, 100),
        randomLine,
    };
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments.substr(0, 60));
        // Each case must exit with 0 and show no window, and no case may send the parent a
        // message.
        const RunResult result = RunToEnd(exe, arguments);
        EXPECT_EQ(result.exitCode, 0u);
        EXPECT_FALSE(result.sawWindow);
    }
    EXPECT_TRUE(parent.Messages().empty());
    EXPECT_TRUE(FilesIn(folder + "Log\\", "*.log").empty());
}

TEST(Program, OneProcessPerWindowNumber) {
    const std::string folder = FreshFolder("single");
    const std::string exe = InstallProgram(folder);
    Process first;
    ASSERT_TRUE(first.Start(exe, LaunchJson({{"nWinID", "41"}})));
    ASSERT_NE(WaitForWindow(first.Pid(), "MainWnd", kStartTimeoutMs), nullptr);

    // Same number, even with another phone: ends at once, the first keeps running.
    Process second;
    const uint64_t start = NowMs();
    ASSERT_TRUE(second.Start(exe, LaunchJson({{"nWinID", "41"}, {"nOrderID", "99"}})));
    // The second start with window number 41 must end by itself with 0 while the first keeps
    // running.
    EXPECT_EQ(second.WaitExit(10000), 0u);
    printf("[measured] second start of the same window number ended after %llu ms\n",
           static_cast<unsigned long long>(NowMs() - start));
    EXPECT_TRUE(first.Running());

    // Another number runs beside it.
    Process other;
    ASSERT_TRUE(other.Start(exe, LaunchJson({{"nWinID", "42"}})));
    EXPECT_NE(WaitForWindow(other.Pid(), "MainWnd", kStartTimeoutMs), nullptr);
    EXPECT_TRUE(first.Running());

    // Both end before 41 is tried again, so the last start shows that a number is free again once
    // its process has ended.
    CloseScreen(first);
    CloseScreen(other);
    EXPECT_EQ(first.WaitExit(10000), 0u);
    EXPECT_EQ(other.WaitExit(10000), 0u);

    // Once the first ended, its number is free again.
    Process again;
    ASSERT_TRUE(again.Start(exe, LaunchJson({{"nWinID", "41"}})));
    EXPECT_NE(WaitForWindow(again.Pid(), "MainWnd", kStartTimeoutMs), nullptr);
    CloseScreen(again);
    EXPECT_EQ(again.WaitExit(10000), 0u);
}

TEST(Program, ClosingTellsTheParentOnceAndEndsTheProcess) {
    const std::string folder = FreshFolder("close");
    const std::string exe = InstallProgram(folder);
    ParentStandin parent(folder + "parent.log");
    ASSERT_TRUE(parent.Start("--no-reply"));
    struct Case {
        WPARAM reason;
        const char* mode;
        int64_t expectedLParam;
        bool playbackNotice;
    };
    // Under video mode 0, reasons 0, 1 and 2 show that only reason 1 reaches the close notice's
    // lParam, while reason 2 is sent as 0. Video mode 2 adds a notice, message 8345, sent through
    // the queue.
    const Case cases[] = {{0, "0", 0, false}, {1, "0", 1, false}, {2, "0", 0, false}, {0, "2", 0, true}};
    // One parent collects the messages of every case, so seen marks where the current case's
    // messages begin.
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("reason " + std::to_string(c.reason) + " mode " + c.mode);
        const std::string launch = LaunchJson({{"nWinID", "9"}, {"nVideoMode", c.mode}});
        Process program;
        ASSERT_TRUE(program.Start(exe, launch));
        ASSERT_NE(WaitForWindow(program.Pid(), "MainWnd", kStartTimeoutMs), nullptr);
        HWND screen = WaitForWindow(program.Pid(), "ScreenWnd", 2000);
        ASSERT_NE(screen, nullptr);
        PostMessageA(screen, WM_CLOSE, c.reason, 0);
        PostMessageA(screen, WM_CLOSE, c.reason, 0);  // a second request changes nothing
        EXPECT_EQ(program.WaitExit(10000), 0u);

        const std::vector<ParentMessage> all = parent.Messages();
        const std::vector<ParentMessage> got(all.begin() + seen, all.end());
        seen = all.size();
        // That is the close report and the close notice, plus the playback notice in mode 2. Any
        // effect of the second close would raise the count.
        const size_t expected = c.playbackNotice ? 3 : 2;
        ASSERT_EQ(got.size(), expected);
        // The close report goes out directly from the window thread, the playback notice through
        // the queue: those two may arrive in either order, the close notice comes last.
        const ParentMessage* report = nullptr;
        const ParentMessage* playback = nullptr;
        // The search stops before the last message, which must be the close notice, so it finds
        // only the report and the playback notice.
        for (size_t k = 0; k + 1 < got.size(); ++k) {
            if (got[k].message == WM_COPYDATA) report = &got[k];
            if (got[k].message == 8345) playback = &got[k];
        }
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->dwData, 2000u);
        EXPECT_EQ(report->wParam, 0u);
        EXPECT_EQ(report->bytes, ExpectedCloseReport(launch));
        if (c.playbackNotice) {
            ASSERT_NE(playback, nullptr);
            EXPECT_EQ(playback->wParam, 123456u);
            EXPECT_EQ(playback->lParam, 0);
        }
        const size_t i = got.size() - 1;
        EXPECT_EQ(got[i].message, 8328u);
        // The close notice carries the launch object's window number 9 as its wParam.
        EXPECT_EQ(got[i].wParam, 9u);
        EXPECT_EQ(got[i].lParam, c.expectedLParam);
    }
}

TEST(Program, CloseNoticeEndsTheProcessWithoutAParent) {
    ASSERT_EQ(parent_link::FindParentWindow(), nullptr);
    const std::string folder = FreshFolder("orphan");
    // With no parent window and no crash-report library, the close must still end the process with
    // 0.
    const std::string exe = InstallProgram(folder, false);  // and without the crash-report library
    Process program;
    ASSERT_TRUE(program.Start(exe, LaunchJson()));
    ASSERT_NE(WaitForWindow(program.Pid(), "MainWnd", kStartTimeoutMs), nullptr);
    CloseScreen(program);
    EXPECT_EQ(program.WaitExit(10000), 0u);
}

// The controller window is hidden and carries a fixed title. Closing it directly, not through the
// screen, must also end the process with exit code 0.
TEST(Program, ControllerClosedFromOutsideEndsTheProcess) {
    const std::string folder = FreshFolder("outside");
    const std::string exe = InstallProgram(folder);
    Process program;
    ASSERT_TRUE(program.Start(exe, LaunchJson()));
    HWND controller = WaitForWindow(program.Pid(), "MainWnd", kStartTimeoutMs);
    ASSERT_NE(controller, nullptr);
    EXPECT_FALSE(IsWindowVisible(controller));
    char title[64] = {};
    GetWindowTextA(controller, title, sizeof(title));
    EXPECT_STREQ(title, "塔沃云可视化");
    PostMessageA(controller, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitExit(10000), 0u);
}

TEST(Program, HungParentNeverFreezesTheProgram) {
    const std::string folder = FreshFolder("hung");
    const std::string exe = InstallProgram(folder);
    ParentStandin parent(folder + "parent.log");
    ASSERT_TRUE(parent.Start("--no-reply"));
    Process program;
    ASSERT_TRUE(program.Start(exe, LaunchJson()));
    HWND controller = WaitForWindow(program.Pid(), "MainWnd", kStartTimeoutMs);
    ASSERT_NE(controller, nullptr);

    // The 7 s hang outlasts the 5 s watch below, so the parent stays stuck for the whole watch.
    ASSERT_TRUE(parent.Hang(7000));
    const uint64_t closeAt = NowMs();
    CloseScreen(program);
    // The close report waits at most 2 s for the parent; the close notice then waits in the queue's
    // worker. Meanwhile the program's window thread answers every message at once.
    uint64_t worstMs = 0;
    uint64_t worstAfterReportMs = 0;
    // Asks the controller every 50 ms for 5 s after the close. It keeps the longest answer overall
    // and the longest among asks begun more than 2300 ms after the close, which is the report's 2
    // s plus 300 ms.
    while (NowMs() - closeAt < 5000) {
        DWORD_PTR result = 0;
        const uint64_t askAt = NowMs();
        ASSERT_NE(SendMessageTimeoutA(controller, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result), 0);
        const uint64_t answerMs = NowMs() - askAt;
        worstMs = std::max(worstMs, answerMs);
        if (askAt - closeAt > 2300) worstAfterReportMs = std::max(worstAfterReportMs, answerMs);
        Sleep(50);
    }
    // A window thread held by the hung parent would not answer for seconds (the parent hangs for
    // 7 s); the margins above the report's 2 s and above an instant answer leave room for a busy
    // machine's scheduling, which has been seen to delay an answer by 200 ms.
    EXPECT_LE(worstMs, 3000u) << "the close report may hold the window thread for its 2 s, no longer";
    EXPECT_LT(worstAfterReportMs, 1000u) << "after the report gave up the window thread is free";
    // At 5 s the parent still hangs, so the close notice has not gone out and the process must
    // still be running.
    EXPECT_TRUE(program.Running()) << "the close notice is still waiting for the parent";
    printf(
        "[measured] while the parent hung: longest answer %llu ms (close report included), "
        "%llu ms after the report gave up\n",
        static_cast<unsigned long long>(worstMs), static_cast<unsigned long long>(worstAfterReportMs));
    RecordProperty("answer_ms_after_report", std::to_string(worstAfterReportMs));

    // When the parent recovers it gets the close notice and the program ends.
    EXPECT_EQ(program.WaitExit(10000), 0u);
    // After about 7 s the parent answers again, and the close notice 8328 must then be among its
    // messages.
    bool closeNotice = false;
    for (const ParentMessage& message : parent.Messages()) closeNotice |= message.message == 8328;
    EXPECT_TRUE(closeNotice);
}

TEST(Program, ParentStandinStartsTheProgramAndAnswersRestartRequests) {
    const std::string folder = FreshFolder("standin");
    const std::string exe = InstallProgram(folder);
    const std::string launch = LaunchJson({{"nWinID", "12"}});
    WriteWholeFile(folder + "launch.json", launch);
    ParentStandin parent(folder + "parent.log");
    // The parent starts the program itself from launch.json, replies after 100 ms, and notes its
    // child's start and exit.
    ASSERT_TRUE(parent.Start("--reply-delay 100 --exit-with-children --start \"" + exe + "\" \"" + folder +
                             "launch.json\""));
    std::vector<std::string> notes;
    // Polls for up to 5 s for the parent's first note, which names the window number and the pid
    // it started.
    for (int i = 0; i < 500; ++i) {
        notes = parent.Notes();
        if (!notes.empty()) break;
        Sleep(10);
    }
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes[0].rfind("started winid=12 pid=", 0), 0u) << notes[0];
    // The pid is read from the digits after "pid=", so "started winid=12 pid=4321" gives 4321.
    const DWORD pid = static_cast<DWORD>(std::stoul(notes[0].substr(notes[0].find("pid=") + 4)));
    HWND screen = WaitForWindow(pid, "ScreenWnd", kStartTimeoutMs);
    ASSERT_NE(screen, nullptr);
    // The parent reacts to 8334 as the real one does: it sends the launch object back.
    SendMessageA(parent.Window(), 8334, 12, 123456);
    bool relaunched = false;
    for (int i = 0; i < 300 && !relaunched; ++i) {
        for (const std::string& note : parent.Notes()) relaunched |= note == "relaunch winid=12 sent=1";
        Sleep(10);
    }
    EXPECT_TRUE(relaunched);
    PostMessageA(screen, WM_CLOSE, 0, 0);
    bool exited = false;
    // Waits up to 10 s for the note of the program's exit with code 0.
    for (int i = 0; i < 1000 && !exited; ++i) {
        for (const std::string& note : parent.Notes())
            exited |= note == "exited pid=" + std::to_string(pid) + " code=0";
        Sleep(10);
    }
    EXPECT_TRUE(exited);
}

TEST(ProgramLog, FileNamedByDeviceAndTimeStartsWithTheLaunchText) {
    const std::string folder = FreshFolder("log_on");
    const std::string exe = InstallProgram(folder);
    CreateDirectoryA((folder + "Log").c_str(), nullptr);
    WriteWholeFile(folder + "Log\\config.txt", "");
    struct Case {
        std::map<std::string, std::string> overrides;
        std::string expectedName;
    };
    // A szUCID made of printf directives must reach the log unchanged. nShowMult 1 puts MultDev in
    // the file name in place of the device name.
    const Case cases[] = {
        {{{"szDevName", "\"phone7\""}, {"szUCID", "\"%s%n%d%%\""}}, "phone7"},
        {{{"szDevName", "\"phone8\""}, {"nShowMult", "1"}}, "MultDev"},
    };
    for (const Case& c : cases) {
        // The earlier case's logs are deleted, so exactly one file is left to examine.
        for (const std::string& old : FilesIn(folder + "Log\\", "*.log"))
            DeleteFileA((folder + "Log\\" + old).c_str());
        const std::string launch = LaunchJson(c.overrides);
        SYSTEMTIME before;
        GetLocalTime(&before);
        Process program;
        ASSERT_TRUE(program.Start(exe, launch));
        ASSERT_NE(WaitForWindow(program.Pid(), "MainWnd", kStartTimeoutMs), nullptr);
        CloseScreen(program);
        ASSERT_EQ(program.WaitExit(10000), 0u);

        const std::vector<std::string> logs = FilesIn(folder + "Log\\", "*.log");
        ASSERT_EQ(logs.size(), 1u);
        // The name is V_, then the device part, then five two-digit fields. Only the first two,
        // month and day, are compared with the time taken before the start.
        const std::regex namePattern("V_" + c.expectedName +
                                     "_(\\d\\d)(\\d\\d)(\\d\\d)(\\d\\d)(\\d\\d)\\.log");
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(logs[0], parts, namePattern)) << logs[0];
        EXPECT_EQ(std::stoi(parts[1]), before.wMonth);
        EXPECT_EQ(std::stoi(parts[2]), before.wDay);
        const std::string content = ReadWholeFile(folder + "Log\\" + logs[0]);
        const size_t firstEnd = content.find('\n');
        ASSERT_NE(firstEnd, std::string::npos);
        const std::string first = content.substr(0, firstEnd);
        // The first line is a 13-character stamp such as "09:05:07:042 " followed by the launch
        // text.
        ASSERT_GT(first.size(), 13u);
        EXPECT_TRUE(std::regex_match(first.substr(0, 13), std::regex("\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d ")));
        EXPECT_EQ(first.substr(13), launch);  // as received, "%" included
    }
}

// Without Log\config.txt the program writes no log and does not even create the Log folder.
TEST(ProgramLog, NoMarkerNoFileNoFolder) {
    const std::string folder = FreshFolder("log_off");
    const std::string exe = InstallProgram(folder);
    Process program;
    ASSERT_TRUE(program.Start(exe, LaunchJson()));
    ASSERT_NE(WaitForWindow(program.Pid(), "MainWnd", kStartTimeoutMs), nullptr);
    CloseScreen(program);
    ASSERT_EQ(program.WaitExit(10000), 0u);
    EXPECT_FALSE(FolderExists(folder + "Log"));
}

TEST(ProgramLog, DeviceNameCannotPlaceTheLogOutsideItsFolder) {
    const std::string folder = FreshFolder("log_name");
    const std::string exe = InstallProgram(folder);
    CreateDirectoryA((folder + "Log").c_str(), nullptr);
    WriteWholeFile(folder + "Log\\config.txt", "");
    Process program;
    // The JSON string decodes to ..\..\evil/x:y. The expected prefix V_.._.._evil_x_y_ shows that
    // backslash, slash and colon each become an underscore while the dots stay, so the file lands
    // in Log.
    ASSERT_TRUE(program.Start(exe, LaunchJson({{"szDevName", "\"..\\\\..\\\\evil/x:y\""}})));
    ASSERT_NE(WaitForWindow(program.Pid(), "MainWnd", kStartTimeoutMs), nullptr);
    CloseScreen(program);
    ASSERT_EQ(program.WaitExit(10000), 0u);
    const std::vector<std::string> logs = FilesIn(folder + "Log\\", "*.log");
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].rfind("V_.._.._evil_x_y_", 0), 0u) << logs[0];
}
