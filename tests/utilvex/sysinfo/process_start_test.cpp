// CProcess32Info::CreateProcessW and its wrappers, through utilvex.dll, with real child processes.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "sysinfo_test_support.h"
#include "utilvex/process32_info.h"

namespace {

// Start puts this sentinel in exitCode before each call. Tests expect it to survive when the child
// did not start or was not waited for to its end, so any other value means the library wrote an
// exit code.
const DWORD kUnset = 0xDEADBEEF;

// Results of one call: the return value, the exit code, whether an output buffer came back at all
// (as opposed to an empty one) and its text, and the milliseconds measured around the call.
struct StartResult {
    int started = 0;
    DWORD exitCode = kUnset;
    bool hadOutput = false;
    std::wstring output;
    ULONGLONG elapsedMs = 0;
};

// CreateProcessW takes a writable buffer, so it gets a copy of the command line, and an empty
// command is passed as null. Output is asked for only when capture is set; it is copied out and
// handed back through ReleaseOutput, so the library's buffer is never kept past this function.
StartResult Start(const std::wstring& commandLine, DWORD limitMs, bool capture, int hide = 1,
                  const wchar_t* folder = nullptr, int inherit = 1) {
    StartResult run;
    std::wstring command = commandLine;
    wchar_t* output = nullptr;
    ULONGLONG begin = GetTickCount64();
    run.started = CProcess32Info::CreateProcessW(command.empty() ? nullptr : &command[0], run.exitCode,
                                                 capture ? &output : nullptr, limitMs, hide, folder, inherit);
    run.elapsedMs = GetTickCount64() - begin;
    // Comparing the copy with the original after the call makes any write into the command buffer
    // fail every test.
    EXPECT_EQ(command, commandLine) << "the caller's command line was changed";
    if (output) {
        run.hadOutput = true;
        run.output = output;
        CProcess32Info::ReleaseOutput(output);
    }
    return run;
}

// The path is quoted so that folders with blanks still parse, e.g. Child(L"exit 7") gives
// "\"<dir>sysinfo_child.exe\" exit 7".
std::wstring Child(const std::wstring& arguments) {
    return L"\"" + ChildPath() + L"\" " + arguments;
}

TEST(ProcessStart, ExitCodesForEachLimitHiddenAndShown) {
    // A limit of 0 starts the child without waiting, so the exit code stays kUnset for both hide
    // values; INFINITE and 2000 ms leave enough time for a child that ends at once.
    struct Case {
        DWORD limit;
        int hide;
        DWORD expectedExit;
    } cases[] = {
        {INFINITE, 1, 7}, {INFINITE, 0, 7}, {2000, 1, 7}, {2000, 0, 7}, {0, 1, kUnset}, {0, 0, kUnset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.limit << " hide " << c.hide);
        StartResult run = Start(Child(L"exit 7"), c.limit, false, c.hide);
        EXPECT_EQ(run.started, 1);
        EXPECT_EQ(run.exitCode, c.expectedExit);
        StartResult zero = Start(Child(L"exit 0"), c.limit, false, c.hide);
        EXPECT_EQ(zero.started, 1);
        // The exit 0 run checks that a zero code is really written and not left as the sentinel,
        // except with limit 0, where nothing is written.
        EXPECT_EQ(zero.exitCode, c.limit == 0 ? kUnset : 0u);
    }
}

TEST(ProcessStart, ChildIsToldToHideOrShowItsWindow) {
    for (int hide : {1, 0}) {
        StartResult run = Start(Child(L"startup"), INFINITE, true, hide);
        ASSERT_EQ(run.started, 1);
        // The child prints whether standard handles were set and its show value. Hide 1 gives
        // show=0 (SW_HIDE) and hide 0 gives show=1 (SW_SHOWNORMAL), while usestd=1 holds in both
        // because output is captured.
        EXPECT_EQ(run.output, hide ? L"usestd=1 show=0\n" : L"usestd=1 show=1\n");
    }
}

TEST(ProcessStart, CapturesCommandInterpreterOutput) {
    // The "&" makes cmd run two echo commands, and each line keeps the CR LF that cmd writes.
    StartResult run = Start(L"cmd.exe /C echo hello& echo world", INFINITE, true);
    ASSERT_EQ(run.started, 1);
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, L"hello\r\nworld\r\n");

    StartResult failing = Start(L"cmd.exe /C exit 3", INFINITE, true);
    EXPECT_EQ(failing.exitCode, 3u);
    // A command that prints nothing still yields an output buffer, only an empty one, and its
    // nonzero exit code is passed through.
    EXPECT_TRUE(failing.hadOutput);
    EXPECT_EQ(failing.output, L"");
}

TEST(ProcessStart, ChineseTextInTheSystemCodePage) {
    // The expected texts assume the library decodes the child's bytes from the ANSI code page, so
    // the checks only mean something when that page is 936.
    ASSERT_EQ(GetACP(), 936u) << "the test bed runs the Chinese code page";
    // "中文输出测试" in GBK, written by hand.
    std::wstring folder = MakeScratchFolder(L"gbk");
    std::wstring file = folder + L"gbk.txt";
    std::string gbk = Hex("d6d0cec4cae4b3f6b2e2cad4") + "\r\n";
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD wrote = 0;
    WriteFile(h, gbk.data(), static_cast<DWORD>(gbk.size()), &wrote, nullptr);
    CloseHandle(h);

    // "type" copies the file's bytes as they are, so this checks decoding of code-page bytes read
    // from the pipe; the echo below checks text that cmd converts from the wide command line
    // itself.
    StartResult typed = Start(L"cmd.exe /C type \"" + file + L"\"", INFINITE, true);
    EXPECT_EQ(typed.output, L"\u4e2d\u6587\u8f93\u51fa\u6d4b\u8bd5\r\n");

    StartResult echoed = Start(L"cmd.exe /C echo \u4e2d\u6587", INFINITE, true);
    EXPECT_EQ(echoed.output, L"\u4e2d\u6587\r\n");
}

// Every line "line %09d\n" exactly once and in order.
void ExpectLines(const std::wstring& text, long long count) {
    // Each line is "line ", nine digits and "\n", 15 characters, so the size alone catches lost or
    // doubled data; 1400000 lines must give 21000000 characters.
    ASSERT_EQ(text.size(), static_cast<size_t>(count) * 15);
    wchar_t expected[32];
    for (long long i = 0; i < count; ++i) {
        swprintf(expected, 32, L"line %09lld\n", i);
        if (text.compare(static_cast<size_t>(i) * 15, 15, expected) != 0) {
            // FAIL returns from this function at the first differing line, so one fault cannot
            // flood the log with a million failures.
            FAIL() << "line " << i << " differs";
        }
    }
}

TEST(ProcessStart, TwentyMegabytesThroughTheCommandInterpreterWithoutLossOrDeadlock) {
    // At 15 bytes a line this is far more than a pipe buffer holds, so the library must drain the
    // pipe while the child writes, or both sides block.
    const long long lines = 1400000;  // 21 MB
    // The whole command after /C is wrapped in one more pair of quotes because cmd strips the
    // outer quotes when the line starts with one; the child then writes into the pipe it inherits
    // through cmd.
    StartResult run = Start(L"cmd.exe /C \"\"" + ChildPath() + L"\" write " + std::to_wstring(lines) + L"\"",
                            INFINITE, true);
    ASSERT_EQ(run.started, 1);
    EXPECT_EQ(run.exitCode, 0u);
    ExpectLines(run.output, lines);

    // With a time limit the pipe is read while waiting, so the child finishes within it.
    StartResult limited = Start(Child(L"write " + std::to_wstring(lines)), 60000, true);
    EXPECT_EQ(limited.exitCode, 0u);
    ExpectLines(limited.output, lines);
}

TEST(ProcessStart, ChildThatNeverEndsIsEndedAtTheLimit) {
    // A copy under its own name lets the lookup by name below find only this test's child.
    std::wstring copy = CopyOfChild(L"sleeper", L"sysinfo_sleeper.exe");
    for (bool capture : {false, true}) {
        SCOPED_TRACE(capture ? "captured" : "plain");
        StartResult run = Start(L"\"" + copy + L"\" sleep", 2000, capture);
        EXPECT_EQ(run.started, 1);
        // The child is ended at the limit rather than exiting, so the exit code stays kUnset; at
        // least 1900 ms of 2000 leaves slack for the tick counter's resolution and shows the call
        // really waited.
        EXPECT_EQ(run.exitCode, kUnset);
        EXPECT_GE(run.elapsedMs, 1900u);
        EXPECT_EQ(run.hadOutput, capture);
        // The child must be gone rather than left running: its name has to leave the process list
        // within 5 s.
        EXPECT_TRUE(
            WaitFor([] { return CProcess32Info::IsStartedProcessEx(L"sysinfo_sleeper.exe") == 0; }, 5000));
    }
}

TEST(ProcessStart, NoWaitReturnsAtOnceWithAnEmptyText) {
    std::wstring copy = CopyOfChild(L"nowait", L"sysinfo_nowait.exe");
    // With limit 0 the call returns once the child has started; nothing has been read yet, and an
    // empty text comes back rather than no buffer.
    StartResult run = Start(L"\"" + copy + L"\" sleep", 0, true);
    EXPECT_EQ(run.started, 1);
    EXPECT_EQ(run.exitCode, kUnset);
    EXPECT_TRUE(run.hadOutput);
    EXPECT_EQ(run.output, L"");
    DWORD pid = 0;
    // The child must really be running; CloseProcess then ends it by name and returns 1, so no
    // sleeper outlives the test.
    EXPECT_TRUE(
        WaitFor([&] { return (pid = CProcess32Info::IsStartedProcess(L"sysinfo_nowait.exe")) != 0; }, 5000));
    EXPECT_EQ(CProcess32Info::CloseProcess(L"sysinfo_nowait.exe"), 1);

    // CreateProcessAndNoWait starts the same child without an output buffer, and the lookup and
    // CloseProcess clean up after it again.
    EXPECT_EQ(CProcess32Info::CreateProcessAndNoWait((L"\"" + copy + L"\" sleep").c_str(), 1, nullptr), 1);
    EXPECT_TRUE(WaitFor([] { return CProcess32Info::IsStartedProcess(L"sysinfo_nowait.exe") != 0; }, 5000));
    EXPECT_EQ(CProcess32Info::CloseProcess(L"sysinfo_nowait.exe"), 1);
}

TEST(ProcessStart, MissingProgramIsNotStarted) {
    // A program that cannot be found gives 0, leaves the exit code untouched and returns no output
    // buffer at all, unlike a child that ran and printed nothing.
    StartResult run = Start(L"\"C:\\no such folder\\missing.exe\" a b", INFINITE, true);
    EXPECT_EQ(run.started, 0);
    EXPECT_EQ(run.exitCode, kUnset);
    EXPECT_FALSE(run.hadOutput);
    // A bare name left to the system's search fails the same way with a time limit and no capture.
    StartResult plain = Start(L"missing_program_of_the_test.exe", 2000, false);
    EXPECT_EQ(plain.started, 0);
    EXPECT_EQ(plain.exitCode, kUnset);
}

TEST(ProcessStart, QuotedArgumentsAndAChinesePathWithBlanks) {
    // The folder name holds a blank and Chinese characters and the file name is Chinese, so the
    // quoted path must reach the system intact.
    std::wstring copy = CopyOfChild(L"\u8fdb\u7a0b \u6d4b\u8bd5", L"\u5b50\u7a0b\u5e8f.exe");
    // The child's "args" mode prints one argument per line, so the expected text shows the split:
    // the backslash-escaped quotes become plain quotes inside one argument, and the Chinese
    // argument arrives unchanged.
    StartResult run = Start(L"\"" + copy + L"\" args \"a \\\"quoted\\\" b\" \u4e2d\u6587\u53c2\u6570 plain",
                            INFINITE, true);
    ASSERT_EQ(run.started, 1);
    EXPECT_EQ(run.exitCode, 0u);
    // The child wrote UTF-8 with a byte-order mark: the mark is dropped, the text decoded.
    EXPECT_EQ(run.output, L"a \"quoted\" b\n\u4e2d\u6587\u53c2\u6570\nplain\n");
}

TEST(ProcessStart, WorkingFolderAndHandlesNotInherited) {
    std::wstring folder = MakeScratchFolder(L"work");
    // The scratch folder is passed as the working folder with inherit 0, and cmd's "cd" prints its
    // current folder.
    StartResult run = Start(L"cmd.exe /C cd", INFINITE, true, 1, folder.c_str(), 0);
    ASSERT_EQ(run.started, 1);
    // The scratch path ends in a backslash and cd prints none, so the last character is cut before
    // comparing.
    EXPECT_EQ(run.output, folder.substr(0, folder.size() - 1) + L"\r\n");
}

TEST(ProcessStart, FirstLineDroppedWhenTheOutputNamesAnAccount) {
    StartResult run = Start(L"cmd.exe /C echo User Sid: S-1-5& echo second", INFINITE, true);
    // When the first line names "User Sid:", everything before that line's line feed is removed,
    // and the second line comes through with cmd's CR LF.
    EXPECT_EQ(run.output, L"\nsecond\r\n");
}

TEST(ProcessStart, Wrappers) {
    DWORD exitCode = kUnset;
    // The overload without an exit code only reports success, while the one taking a DWORD
    // reference also fills in the code, 5 here.
    EXPECT_EQ(CProcess32Info::CreateProcessAndWaitDone(Child(L"exit 5").c_str(), 1), 1);
    EXPECT_EQ(CProcess32Info::CreateProcessAndWaitDone(Child(L"exit 5").c_str(), exitCode, 1), 1);
    EXPECT_EQ(exitCode, 5u);
    exitCode = kUnset;
    EXPECT_EQ(CProcess32Info::CreateProcessAndWaitTime(Child(L"exit 6").c_str(), exitCode, 5000, 1), 1);
    EXPECT_EQ(exitCode, 6u);
    // The string starts as "old" to show that the wrapper replaces the text rather than appending
    // to it.
    CString text = L"old";
    EXPECT_EQ(CProcess32Info::CreateProcessAndWaitTime(L"cmd.exe /C echo timed", text, 5000, 1), 1);
    EXPECT_EQ(std::wstring(text.GetString()), L"timed\r\n");
    EXPECT_EQ(CProcess32Info::CreateProcessAndWaitResult(L"cmd.exe /C echo result", text), 1);
    EXPECT_EQ(std::wstring(text.GetString()), L"result\r\n");
    // On a failed start the result string is emptied, so the "result" text from the previous call
    // does not remain.
    EXPECT_EQ(CProcess32Info::CreateProcessAndWaitResult(L"no_such_program_here.exe", text), 0);
    EXPECT_TRUE(text.IsEmpty());
}

}  // namespace

namespace {

// The library's records of started programs, in "process.log" of a host program whose folder has
// the log switched on (Log\config.txt): a copy of the caller program and the library.
TEST(ProcessStart, StartsAreRecordedExceptTheStatisticsProgram) {
    // A fresh folder per run means process.log holds only the records of this test's two calls.
    std::wstring folder = MakeScratchFolder(L"logged");
    std::wstring exe = folder + L"sysinfo_caller.exe";
    CopyFileW((TestExeDirectory() + L"sysinfo_caller.exe").c_str(), exe.c_str(), FALSE);
    CopyFileW((TestExeDirectory() + L"utilvex.dll").c_str(), (folder + L"utilvex.dll").c_str(), FALSE);
    CreateDirectoryW((folder + L"Log").c_str(), nullptr);
    WriteFileBytes(folder + L"Log\\config.txt", "");

    // Both starts go through the copied caller, so the library logs beside that copy rather than
    // beside the test executable; the caller prints 1 for a successful call.
    EXPECT_EQ(RunAndReadOutput(L"\"" + exe + L"\" run \"cmd.exe /C exit 0\""), L"1");
    // cmd's "rem" does nothing and exits 0, so this command only carries the program name into the
    // command line.
    EXPECT_EQ(RunAndReadOutput(L"\"" + exe + L"\" run \"cmd.exe /C rem WebStatistics.EXE 14 390\""), L"1");
    const std::string log = ReadFileBytes(folder + L"Log\\process.log");
    // One record: empty line, header with the process id and "source/line", the version, then
    // the command line and its times.
    EXPECT_EQ(log.find("\r\n[PID "), 0u) << log;
    EXPECT_NE(log.find("process_start.cpp/"), std::string::npos) << log;
    EXPECT_NE(log.find(" v1.1.0020\r\ncmd.exe /C exit 0  [use time = "), std::string::npos) << log;
    EXPECT_NE(log.find("ms, beginTickCount="), std::string::npos) << log;
    EXPECT_NE(log.find(", ThreadId="), std::string::npos) << log;
    EXPECT_EQ(log.find("WebStatistics"), std::string::npos) << log;  // run quietly
    // Searching from position 3 skips the first header, so any later "[PID " would mean a second
    // record.
    EXPECT_EQ(log.find("[PID ", 3), std::string::npos) << log;       // and only one record
}

}  // namespace

namespace {

// Starts from many threads at once: a child started by one call never holds another call's
// output pipe open, so a quick capture never waits for someone else's long-running child.
// (The limit below is a hang detector: a quick capture takes well under a second.)
TEST(ProcessStart, ParallelCapturesDoNotWaitForEachOthersChildren) {
    // The slow thread keeps starting captured sleepers that run until their 6000 ms limit, so a
    // long-running child with its own pipe exists during every quick capture.
    std::wstring sleeper = CopyOfChild(L"parallel", L"ParallelSleeper.exe");
    std::atomic<bool> quickDone{false};
    std::thread slow([&] {
        while (!quickDone) {
            StartResult run = Start(L"\"" + sleeper + L"\" sleep", 6000, true);
            EXPECT_EQ(run.started, 1);
        }
    });
    std::atomic<int> late{0}, wrong{0};
    std::vector<std::thread> quick;
    // Four threads each run eight quick captures, and the child's byte-order mark must be dropped
    // for the text to equal "quick\n".
    for (int t = 0; t < 4; ++t) {
        quick.emplace_back([&] {
            for (int i = 0; i < 8; ++i) {
                StartResult run = Start(Child(L"args quick"), INFINITE, true);
                // 4000 ms lies below the sleeper's 6000 ms limit, so a capture held up until some
                // sleeper ends counts as late.
                if (run.elapsedMs > 4000) ++late;
                if (run.output != L"quick\n") ++wrong;
            }
        });
    }
    for (std::thread& thread : quick) thread.join();
    // The flag is set only after every quick thread has joined, so sleepers overlap all quick
    // captures; slow.join still waits for the last sleeper's limit.
    quickDone = true;
    slow.join();
    EXPECT_EQ(late.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
