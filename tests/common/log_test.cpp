// The program log: when it writes, what a line looks like, the bounds and the final drain.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/log_thread.h"
#include "common/main_log.h"
#include "common/quit_signal.h"

namespace {

// Removes files and subfolders depth first, then the folder itself. The folder path must have no
// trailing backslash because "\*" and "\" are appended. Failures are ignored, so a folder that
// still holds anything stays.
void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..") continue;
            const std::string path = folder + "\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
}

// A fresh program folder (ending in '\') under the working directory.
std::string FreshProgramDir(const std::string& name, bool withMarker) {
    char cwd[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, cwd);
    const std::string dir = std::string(cwd) + "\\" + name + "\\";
    // The trailing backslash is stripped before RemoveTree, which would otherwise build paths with
    // a doubled separator.
    RemoveTree(dir.substr(0, dir.size() - 1));
    CreateDirectoryA(dir.c_str(), nullptr);
    // The marker is a file Log\config.txt. The tests below show a logger is enabled only when that
    // file exists at construction.
    if (withMarker) {
        CreateDirectoryA((dir + "Log").c_str(), nullptr);
        std::ofstream(dir + "Log\\config.txt").put('x');
    }
    return dir;
}

// Binary mode keeps any '\r' visible in raw. getline splits on '\n', and a last line without a
// newline still counts. A missing file gives an empty vector.
std::vector<std::string> ReadLines(const std::string& path, std::string* raw = nullptr) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (raw) *raw = text.str();
    std::vector<std::string> lines;
    std::istringstream split(text.str());
    std::string line;
    while (std::getline(split, line)) lines.push_back(line);
    return lines;
}

// "HH:MM:SS:mmm " is 13 characters, which is why lines are compared from substr(13) onward.
const std::regex kTimePrefix("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d ");

// Period long enough that nothing is written before the writer is destroyed.
constexpr uint32_t kHeldWriter = 600000;

}  // namespace

// Only month, day, hour, minute and second appear in the name, each as two digits, giving
// "0305081502". The year does not show up.
TEST(Log, NameIsDeviceAndMonthDayHourMinuteSecond) {
    SYSTEMTIME time = {};
    time.wYear = 2026;
    time.wMonth = 3;
    time.wDay = 5;
    time.wHour = 8;
    time.wMinute = 15;
    time.wSecond = 2;
    struct Case {
        std::string device;
        std::string name;
    };
    // Tab and each character that Windows forbids in file names become '_'. Dots stay, so
    // "..\..\x" cannot climb out of the folder once its backslashes are replaced.
    const Case cases[] = {
        {"phone7", "V_phone7_0305081502"},
        {"MultDev", "V_MultDev_0305081502"},
        {"", "V__0305081502"},
        {"a/b\\c:d*e?f\"g<h>i|j\tk", "V_a_b_c_d_e_f_g_h_i_j_k_0305081502"},
        {"..\\..\\x", "V_.._.._x_0305081502"},
        // a double-byte character whose second byte is 0x5C stays whole
        {"\x81\x5C\xB2\xE2", "V_\x81\x5C\xB2\xE2_0305081502"},
    };
    for (const Case& c : cases) EXPECT_EQ(CDefaultLogger::ComposeName(c.device, time), c.name) << c.device;

    // 400 characters of 'n' make the composed name exceed the limit, so it is cut to exactly
    // kMaxNameLength.
    const std::string longName = CDefaultLogger::ComposeName(std::string(400, 'n'), time);
    EXPECT_EQ(longName.size(), CDefaultLogger::kMaxNameLength);
    EXPECT_EQ(longName.compare(0, 3, "V_n"), 0);
    // the cut never splits a double-byte character
    std::string wide;
    // 200 two-byte characters. The composed name would be far longer than the limit.
    for (int i = 0; i < 200; ++i) wide += "\xB2\xE2";
    // The cut keeps no trailing half character: it stops at a character boundary even if that
    // leaves the name below kMaxNameLength. The time suffix is not at the end of a cut name.
    const std::string cut = CDefaultLogger::ComposeName("x" + wide, time);
    EXPECT_EQ(cut.size(), 259u);  // "V_x" + 128 characters of 2 bytes
    EXPECT_EQ(cut.substr(cut.size() - 2), "\xB2\xE2");
}

TEST(Log, WithoutTheMarkerNothingIsCreated) {
    const std::string dir = FreshProgramDir("log_no_marker", false);
    {
        // A 5 ms period gives the writer thread many turns while the 4000 writes and the 50 ms
        // sleep run. Any record or folder creation would therefore show up.
        CLogThread writer(5);
        CDefaultLogger logger("phone", dir, writer);
        EXPECT_FALSE(logger.Enabled());
        for (int i = 0; i < 2000; ++i) {
            logger.Write("line %d", i);
            logger.WriteText("text");
        }
        // A disabled logger queues nothing at all, rather than queuing records the writer later
        // drops.
        EXPECT_EQ(writer.QueuedCount(), 0u);
        Sleep(50);
    }
    EXPECT_EQ(GetFileAttributesA((dir + "Log").c_str()), INVALID_FILE_ATTRIBUTES);

    // A folder where the marker file should be does not count either.
    CreateDirectoryA((dir + "Log").c_str(), nullptr);
    // A folder named config.txt sits where the marker file belongs. It must not enable the logger.
    CreateDirectoryA((dir + "Log\\config.txt").c_str(), nullptr);
    CLogThread writer(5);
    CDefaultLogger logger("phone", dir, writer);
    EXPECT_FALSE(logger.Enabled());
}

TEST(Log, MarkerCreatesTheFolderAndLinesCarryTheTime) {
    const std::string dir = FreshProgramDir("log_lines", false);
    CreateDirectoryA((dir + "Log").c_str(), nullptr);
    std::ofstream(dir + "Log\\config.txt").put('x');
    RemoveDirectoryA((dir + "Log\\deep").c_str());
    std::string path;
    {
        // With kHeldWriter nothing is written until the writer's destructor drains the queue.
        // QueuedCount therefore counts every record, and the file is complete once the block ends.
        CLogThread writer(kHeldWriter);
        CDefaultLogger logger("phone", dir, writer);
        ASSERT_TRUE(logger.Enabled());
        EXPECT_EQ(logger.Folder(), dir + "Log");
        path = logger.FilePath();
        // The file path joins the folder and the file name with '/', not '\'.
        EXPECT_EQ(path.find(dir + "Log/V_phone_"), 0u) << path;
        // WriteText writes its argument verbatim, not as a format. The %s, %n and %d in it must
        // appear unchanged in the file.
        const std::string launch = "{\"szDevName\":\"%s%n%d%%\",\"x\":\"中\"}";
        logger.WriteText(launch);
        logger.Write("n=%d s=%s %%", 5, "x");
        // 10000 bytes exceed the line limit. The line on disk is 8191 bytes including the 13-byte
        // time prefix, so 8178 'y' remain.
        logger.WriteText(std::string(10000, 'y'));
        // An empty text still produces a line, consisting only of the 13-byte prefix.
        logger.WriteText("");
        EXPECT_EQ(writer.QueuedCount(), 4u);
    }
    std::string raw;
    const std::vector<std::string> lines = ReadLines(path, &raw);
    ASSERT_EQ(lines.size(), 4u);
    for (const std::string& line : lines)
        EXPECT_TRUE(std::regex_search(line, kTimePrefix)) << line.substr(0, 20);
    EXPECT_EQ(lines[0].substr(13), "{\"szDevName\":\"%s%n%d%%\",\"x\":\"中\"}");
    EXPECT_EQ(lines[1].substr(13), "n=5 s=x %");
    EXPECT_EQ(lines[2].size(), 8191u);  // prefix included, cut to 8191 bytes
    EXPECT_EQ(lines[2].substr(13), std::string(8191 - 13, 'y'));
    EXPECT_EQ(lines[3].size(), 13u);
    EXPECT_EQ(raw.find('\r'), std::string::npos) << "lines end in a single line feed";
}

TEST(Log, MissingFolderIsMadeWithItsParents) {
    // The marker can only exist inside the folder, so "Log" exists; a log whose folder vanished
    // after start-up is recreated by the next Open.
    const std::string dir = FreshProgramDir("log_reopen", true);
    CLogThread writer(kHeldWriter);
    CDefaultLogger logger("phone", dir, writer);
    // The marker and then the folder are removed after construction. Open still recreates the
    // folder, so Open does not check the marker again.
    DeleteFileA((dir + "Log\\config.txt").c_str());
    ASSERT_TRUE(RemoveDirectoryA((dir + "Log").c_str()));
    logger.Open("again");
    EXPECT_NE(GetFileAttributesA((dir + "Log").c_str()), INVALID_FILE_ATTRIBUTES);
    // Name returns the name passed to Open unchanged; no device or time is composed into it.
    EXPECT_EQ(logger.Name(), "again");
}

TEST(Log, ThousandWaitingRecordsBoundTheQueue) {
    const std::string dir = FreshProgramDir("log_bound", true);
    std::string path;
    {
        CLogThread writer(kHeldWriter);
        CDefaultLogger logger("burst", dir, writer);
        path = logger.FilePath();
        for (int i = 0; i < 1001; ++i) logger.Write("line %d", i);
        EXPECT_EQ(writer.QueuedCount(), 1000u);
    }  // the final drain writes what waited
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 1000u);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(lines[i].substr(13), "line " + std::to_string(i));
}

TEST(Log, ProcessWriterAppendsWithinMilliseconds) {
    const std::string dir = FreshProgramDir("log_live", true);
    // This uses the process-wide writer with its own period. Polling every 2 ms for up to 3 s
    // tolerates a slow machine, and the printed time is only informational.
    CDefaultLogger logger("live", dir, CLogThread::Instance());
    logger.Write("first");
    logger.Write("second");
    const ULONGLONG start = GetTickCount64();
    std::vector<std::string> lines;
    while (GetTickCount64() - start < 3000) {
        lines = ReadLines(logger.FilePath());
        if (lines.size() == 2) break;
        Sleep(2);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(13), "first");
    EXPECT_EQ(lines[1].substr(13), "second");
    printf("[measured] two lines on disk after %llu ms\n",
           static_cast<unsigned long long>(GetTickCount64() - start));
}

// QuitSignal is process-wide state, so Destroy at the end is needed for later tests in this
// process to log again.
TEST(Log, NothingIsTakenOnceTheQuitSignalIsRaised) {
    const std::string dir = FreshProgramDir("log_quit", true);
    CLogThread writer(kHeldWriter);
    CDefaultLogger logger("quit", dir, writer);
    QuitSignal::Create();
    logger.Write("before");
    // Once the signal is raised, both Write and WriteText return without queuing. Only "before"
    // stays in the queue.
    QuitSignal::Raise();
    EXPECT_TRUE(QuitSignal::IsRaised());
    EXPECT_FALSE(QuitSignal::IsRunning());
    logger.Write("after");
    logger.WriteText("after");
    EXPECT_EQ(writer.QueuedCount(), 1u);
    QuitSignal::Destroy();
    EXPECT_FALSE(QuitSignal::IsRaised());
}

TEST(Log, RecordsWithoutFolderNameOrFormatAreDroppedAndPrefixesFollowTheirInputs) {
    const std::string dir = FreshProgramDir("log_records", true);
    const std::string folder = dir + "Log";
    {
        CLogThread writer(kHeldWriter);
        // The PostRecord arguments are folder, file name, time-prefix flag, source file, source
        // line and text. A null folder, name or text drops the record before it is queued.
        writer.PostRecord(nullptr, "n", true, nullptr, 0, "x");
        writer.PostRecord(folder.c_str(), nullptr, true, nullptr, 0, "x");
        writer.PostRecord(folder.c_str(), "n", true, nullptr, 0, nullptr);
        EXPECT_EQ(writer.QueuedCount(), 0u);
        // With the flag true the line starts with the time. A non-null source adds "src.cpp(12) "
        // before the text. With neither, the line is the bare text, as the expected lines show.
        writer.PostRecord(folder.c_str(), "n", true, "src.cpp", 12, "a");
        writer.PostRecord(folder.c_str(), "n", false, "src.cpp", 13, "b");
        writer.PostRecord(folder.c_str(), "n", false, nullptr, 0, "c");
    }
    // Records land in "<folder>/<name>.log", here n.log in Log.
    const std::vector<std::string> lines = ReadLines(folder + "/n.log");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d src\\.cpp\\(12\\) a")));
    EXPECT_EQ(lines[1], "src.cpp(13) b");
    EXPECT_EQ(lines[2], "c");
}

TEST(Log, ProcessWriterDrainsAtExit) {
    const std::string dir = FreshProgramDir("log_exit", true);
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string commandLine =
        "\"" + std::string(self) + "\" --child log-burst \"" + dir.substr(0, dir.size() - 1) + "\" 900";
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &info));
    // The helper returns right after queuing. All 900 lines on disk can only come from the final
    // drain the process writer runs at exit.
    ASSERT_EQ(WaitForSingleObject(info.hProcess, 20000), WAIT_OBJECT_0);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    WIN32_FIND_DATAA entry;
    // The folder is fresh, so the first match is the only log the helper wrote.
    HANDLE find = FindFirstFileA((dir + "Log\\V_burst_*.log").c_str(), &entry);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    const std::vector<std::string> lines = ReadLines(dir + "Log\\" + entry.cFileName);
    ASSERT_EQ(lines.size(), 900u);
    EXPECT_EQ(lines.back().substr(13), "line 899");
}
