// The recording file: sleep lines and commands byte for byte, pause/resume/stop, the states in
// which operations are ignored, file names and their collisions, and write failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording_test_support.h"

namespace {

// Name formed from the test clock's start time; a recording started in a second whose name is
// taken moves to the next second.
const char kFirstFile[] = "20240305081502.re";
// "默认方案" in code page 936, as `iconv -f UTF-8 -t GBK` prints it.
const char kDefaultNameGbk[] = "\xC4\xAC\xC8\xCF\xB7\xBD\xB0\xB8";

using StoreTest = RecordingTest;

// The file keeps milliseconds, while elapsed and the listed length are whole seconds: 3250 ms
// gives "sleep3250" and a length of 3.
TEST_F(StoreTest, EmptyRecordingIsOneSleepLineAndListedWithItsLength) {
    auto store = MakeStore();
    // Confirms the build stores narrow literals as GBK; otherwise the expected entry below could
    // not match the saved name.
    ASSERT_EQ(std::string("默认方案"), kDefaultNameGbk);  // the build writes narrow text as GBK
    store->Start();
    EXPECT_EQ(store->GetState(), RecodeState::Recording);
    EXPECT_EQ(store->GetFilePath(), RecodeDir() + kFirstFile);
    clock_->Advance(3250);
    EXPECT_EQ(store->GetElapsed(), 3);
    store->Stop();
    EXPECT_EQ(store->GetState(), RecodeState::Stopped);
    EXPECT_EQ(ReadBytes(RecodeDir() + kFirstFile), "sleep3250\n");
    // Sleep lines are not counted as commands.
    EXPECT_EQ(store->GetCommandCount(), 0u);  // sleep lines only: no operation recorded

    EXPECT_EQ(store->Finish("默认方案", false), RecodeFinishResult::Saved);
    EXPECT_EQ(ListText(), "{\"list\":[" + Entry(kFirstFile, kDefaultNameGbk, "3") + "]}");
    EXPECT_EQ(store->GetState(), RecodeState::Idle);
    // After Finish the store forgets its file path and elapsed time, but the file itself stays on
    // disk.
    EXPECT_EQ(store->GetFilePath(), "");
    EXPECT_EQ(store->GetElapsed(), 0);
    EXPECT_EQ(ReadBytes(RecodeDir() + kFirstFile), "sleep3250\n");  // stays on disk
}

// Pause writes the sleep for the time since the last line, the 7000 ms paused appear nowhere, and
// the next sleep counts from the resume: 10000, then 2000 before the command, then 3000 before
// Stop, for 10 + 2 + 3 = 15 seconds.
TEST_F(StoreTest, PauseAndResumeAddUpAndTheFirstSleepCountsFromTheResume) {
    auto store = MakeStore();
    store->Start();
    clock_->Advance(10000);
    store->Pause();
    EXPECT_EQ(store->GetState(), RecodeState::Paused);
    clock_->Advance(7000);
    EXPECT_EQ(store->GetElapsed(), 10);  // frozen while paused
    store->Start();
    EXPECT_EQ(store->GetState(), RecodeState::Recording);
    clock_->Advance(2000);
    EXPECT_EQ(store->GetElapsed(), 12);
    // The command's own newline is written as given, so the next sleep line starts on a line of
    // its own.
    store->AddCommand("{\"szFun\":\"FunOnKeyBack\"}\n");
    clock_->Advance(3000);
    store->Stop();
    EXPECT_EQ(store->GetElapsed(), 15);
    clock_->Advance(60000);
    // After Stop the total is fixed, however long the store then waits for Finish.
    EXPECT_EQ(store->GetElapsed(), 15);  // the naming dialog may stay open: the total stays
    EXPECT_EQ(ReadBytes(RecodeDir() + kFirstFile),
              "sleep10000\nsleep2000\n{\"szFun\":\"FunOnKeyBack\"}\nsleep3000\n");
    EXPECT_EQ(store->GetCommandCount(), 1u);
    EXPECT_EQ(store->Finish("p", false), RecodeFinishResult::Saved);
    EXPECT_EQ(store->GetCommandCount(), 0u);
    EXPECT_EQ(ListText(), "{\"list\":[" + Entry(kFirstFile, "p", "15") + "]}");
}

// Pause has already written the last sleep, so Stop from Paused adds no line; the 1200 ms give a
// length of 1.
TEST_F(StoreTest, StopWhilePausedAppendsNothing) {
    auto store = MakeStore();
    store->Start();
    clock_->Advance(1200);
    store->Pause();
    clock_->Advance(5000);
    store->Stop();
    EXPECT_EQ(store->GetState(), RecodeState::Stopped);
    EXPECT_EQ(ReadBytes(RecodeDir() + kFirstFile), "sleep1200\n");
    EXPECT_EQ(store->Finish("x", false), RecodeFinishResult::Saved);
    EXPECT_EQ(ListText(), "{\"list\":[" + Entry(kFirstFile, "x", "1") + "]}");
}

TEST_F(StoreTest, OperationsOutsideTheirStatesChangeNothing) {
    auto store = MakeStore();
    // Idle: nothing is created, nothing happens.
    store->AddCommand("idle");
    store->Pause();
    store->Stop();
    EXPECT_EQ(store->GetState(), RecodeState::Idle);
    EXPECT_EQ(store->Finish("never", false), RecodeFinishResult::NothingToFinish);
    // While Idle not even the tavlo folder is made, so Start is what creates the folders.
    EXPECT_FALSE(FileExists(docs_ + "\\tavlo"));

    store->Start();
    clock_->Advance(100);
    store->AddCommand("a");
    // A second Start while recording writes nothing.
    store->Start();  // already recording
    clock_->Advance(100);
    store->Pause();
    const std::string afterPause = ReadBytes(RecodeDir() + kFirstFile);
    // The command "a" has no newline, so the sleep line written by Pause is joined to it.
    EXPECT_EQ(afterPause, "sleep100\nasleep100\n");
    clock_->Advance(100);
    store->AddCommand("paused");
    store->Pause();
    EXPECT_EQ(store->GetState(), RecodeState::Paused);
    EXPECT_EQ(ReadBytes(RecodeDir() + kFirstFile), afterPause);

    store->Stop();
    store->AddCommand("stopped");
    store->Start();  // a stopped recording waits for its name; it is not resumed
    store->Pause();
    store->Stop();
    EXPECT_EQ(store->GetState(), RecodeState::Stopped);
    EXPECT_EQ(ReadBytes(RecodeDir() + kFirstFile), afterPause);

    // Discarding accepts an empty name, adds no list entry and returns the store to Idle, but
    // keeps the recording file, as the reads that follow show.
    EXPECT_EQ(store->Finish("", true), RecodeFinishResult::Discarded);
    store->AddCommand("after");
    EXPECT_EQ(ReadBytes(RecodeDir() + kFirstFile), afterPause);
    EXPECT_EQ(ListText(), "<missing>");  // discarded: no list entry, no list file
}

// Each command is written exactly as given, after a sleep line for the time since the previous
// line; no newline is added, even to text that itself looks like a sleep line.
TEST_F(StoreTest, CommandsAreAppendedByteForByte) {
    const std::vector<std::string> commands = {
        "",
        "x",
        "a\r\nb\r\n",
        std::string("nul\0byte", 8),
        "\xB7\xBD\xB0\xB8\x81\x5C\xFF",
        std::string(100000, 'z'),
        "sleep7\n",
    };
    auto store = MakeStore();
    store->Start();
    std::string expected;
    // The step grows by one for each command, so the sleep values run 1, 2, 3 and each line can be
    // told apart.
    uint64_t step = 0;
    for (const std::string& command : commands) {
        clock_->Advance(++step);
        store->AddCommand(command);
        expected += "sleep" + std::to_string(step) + "\n" + command;
    }
    // A null pointer is ignored completely: not even a sleep line is written.
    store->AddCommand(static_cast<const char*>(nullptr));  // no operation: nothing written
    const char* const libraryText = "{\"szFun\":\"FunOnKeyHome\"}\n";
    store->AddCommand(libraryText);
    // No clock time passed since the previous line, so its sleep is 0.
    expected += std::string("sleep0\n") + libraryText;
    store->Stop();
    expected += "sleep0\n";
    EXPECT_EQ(ReadBytes(RecodeDir() + kFirstFile), expected);
}

// The tick count starts 256 ms before the 32-bit wrap; 0x200 later it has wrapped past zero, and
// the unsigned difference still gives sleep512.
TEST_F(StoreTest, SleepSurvivesTheTickCountWrapping) {
    auto store = MakeStore(200, 0xFFFFFF00u);
    store->Start();
    clock_->Advance(0x200);
    store->AddCommand("w");
    store->Stop();
    EXPECT_EQ(ReadBytes(RecodeDir() + kFirstFile), "sleep512\nwsleep0\n");
}

// The elapsed time follows the wall clock: after the hour-long step back the segment spanning the
// shift counts as 0, not a negative value, and the listed length holds only the 2 s after the
// resume.
TEST_F(StoreTest, WallClockSetBackNeverGivesANegativeLength) {
    auto store = MakeStore();
    store->Start();
    clock_->ShiftWall(-3600);
    clock_->Advance(4000);
    EXPECT_EQ(store->GetElapsed(), 0);
    store->Pause();
    store->Start();
    clock_->Advance(2000);
    store->Stop();
    EXPECT_EQ(store->Finish("back", false), RecodeFinishResult::Saved);
    EXPECT_EQ(ListText(), "{\"list\":[" + Entry(kFirstFile, "back", "2") + "]}");
}

// A recording started in a second whose file name already exists takes the next second's name
// instead.
TEST_F(StoreTest, RecordingsStartedInTheSameSecondGetFilesOfTheirOwn) {
    auto store = MakeStore();
    store->Start();
    store->AddCommand("first");
    store->Stop();
    EXPECT_EQ(store->Finish("one", false), RecodeFinishResult::Saved);
    // No clock time passed, so this start falls in the same second as the first.
    store->Start();  // same second
    store->AddCommand("second");
    store->Stop();
    EXPECT_EQ(store->Finish("two", false), RecodeFinishResult::Saved);

    EXPECT_EQ(ReadBytes(RecodeDir() + kFirstFile), "sleep0\nfirstsleep0\n");
    EXPECT_EQ(ReadBytes(RecodeDir() + "20240305081503.re"), "sleep0\nsecondsleep0\n");
    EXPECT_EQ(ListText(), "{\"list\":[" + Entry(kFirstFile, "one", "0") + "," +
                              Entry("20240305081503.re", "two", "0") + "]}");
}

TEST_F(StoreTest, WindowsStartedByOneHotkeyRecordIntoSeparateFiles) {
    // Two stores stand for two running programs whose recordings start in the same second.
    auto first = MakeStore();
    // Each MakeStore gives its store a clock of its own and points clock_ at the newest one, so
    // the first store's clock is kept here.
    CManualClock* firstClock = clock_;
    auto second = MakeStore();
    first->Start();
    second->Start();
    // Both start at the same local time, yet they must not share a file.
    EXPECT_NE(first->GetFilePath(), second->GetFilePath());
    firstClock->Advance(10);
    clock_->Advance(20);
    first->AddCommand("phone1");
    second->AddCommand("phone2");
    first->Stop();
    second->Stop();
    EXPECT_EQ(ReadBytes(first->GetFilePath()), "sleep10\nphone1sleep0\n");
    EXPECT_EQ(ReadBytes(second->GetFilePath()), "sleep20\nphone2sleep0\n");
}

TEST_F(StoreTest, AFileOfTheSameNameIsNeverAppendedTo) {
    // Local time repeats (clock set back) into a second whose name exists: the old plan stays as
    // it was, even across a year end.
    const SYSTEMTIME newYearsEve{2024, 12, 2, 31, 23, 59, 59, 0};
    // Here MakeStore also takes the local time at which the recording starts.
    auto store = MakeStore(200, 5000, newYearsEve);
    ASSERT_TRUE(CreateDirectoryA((docs_).c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((docs_ + "\\tavlo").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((docs_ + "\\tavlo\\recode").c_str(), nullptr));
    // Pre-existing file with the very name the start time would produce.
    WriteBytes(RecodeDir() + "20241231235959.re", "sleep5\nold plan");
    store->Start();
    store->AddCommand("new");
    store->Stop();
    EXPECT_EQ(ReadBytes(RecodeDir() + "20241231235959.re"), "sleep5\nold plan");
    // The new recording moves one second on, which rolls second, minute, hour, day, month and year
    // together.
    EXPECT_EQ(ReadBytes(RecodeDir() + "20250101000000.re"), "sleep0\nnewsleep0\n");
}

TEST_F(StoreTest, FileNamesFollowTheLocalTime) {
    struct Case {
        SYSTEMTIME time;
        const char* name;
        const char* nextSecond;
    };
    // The cases cover a plain second step, a leap-year end of February, a common-year end of
    // February, a century rollover, and milliseconds that never reach the name.
    const Case cases[] = {
        {{2024, 3, 2, 5, 8, 15, 2, 0}, "20240305081502.re", "20240305081503.re"},
        {{2024, 2, 3, 28, 23, 59, 59, 999}, "20240228235959.re", "20240229000000.re"},
        {{2023, 2, 2, 28, 23, 59, 59, 0}, "20230228235959.re", "20230301000000.re"},
        {{1999, 12, 5, 31, 23, 59, 59, 0}, "19991231235959.re", "20000101000000.re"},
        {{2030, 1, 2, 1, 0, 0, 0, 0}, "20300101000000.re", "20300101000001.re"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RecodeFileName(c.time), c.name);
        EXPECT_EQ(RecodeFileName(AddOneSecond(c.time)), c.nextSecond);
    }
    // No check is made for an empty documents path: it yields a path starting with a backslash.
    EXPECT_EQ(RecodeListPath(""), "\\tavlo\\recode\\list");
    EXPECT_EQ(RecodeDirPath("C:\\Docs"), "C:\\Docs\\tavlo\\recode\\");
}

// The path holds a double-byte character whose second byte equals a backslash, so folder creation
// must not split the path at that byte.
TEST_F(StoreTest, FoldersWithDoubleByteNamesAreCreated) {
    // "乗务" (GBK 81 5C CE F1): its first character ends in the byte of a backslash.
    docs_ += "\\\x81\x5C\xCE\xF1\\sub";
    auto store = MakeStore();
    store->Start();
    store->AddCommand("c");
    store->Stop();
    EXPECT_EQ(ReadBytes(RecodeDir() + kFirstFile), "sleep0\ncsleep0\n");
    EXPECT_EQ(store->Finish("n", false), RecodeFinishResult::Saved);
    EXPECT_EQ(ListText(), "{\"list\":[" + Entry(kFirstFile, "n", "0") + "]}");
    docs_ = docs_.substr(0, docs_.find("\\\x81\x5C"));
}

// A line that cannot be written is not lost as time: its 1000 ms are added to the next sleep,
// giving 1000 + 500 = sleep1500.
TEST_F(StoreTest, ALineThatCannotBeWrittenPassesItsTimeOn) {
    auto store = MakeStore(50);
    store->Start();
    clock_->Advance(1000);
    {
        // Another program holds the recording file without sharing.
        HANDLE held = CreateFileA((RecodeDir() + kFirstFile).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        store->AddCommand("lost");
        CloseHandle(held);
    }
    EXPECT_EQ(ReadBytes(RecodeDir() + kFirstFile), "");
    clock_->Advance(500);
    store->AddCommand("kept");
    store->Stop();
    EXPECT_EQ(ReadBytes(RecodeDir() + kFirstFile), "sleep1500\nkeptsleep0\n");
    // The lost command is not counted.
    EXPECT_EQ(store->GetCommandCount(), 1u);  // only the operation that reached the file
}

// With a plain file standing where tavlo belongs, every line is lost, yet states and elapsed time
// move as usual; Finish reports ListUnwritable, returns to Idle, and the file in the way keeps its
// bytes.
TEST_F(StoreTest, AnUncreatableFolderLosesTheLinesButNotTheState) {
    // A file stands where the folder "tavlo" should be.
    ASSERT_TRUE(CreateDirectoryA(docs_.c_str(), nullptr));
    WriteBytes(docs_ + "\\tavlo", "in the way");
    auto store = MakeStore(20);
    store->Start();
    EXPECT_EQ(store->GetState(), RecodeState::Recording);
    clock_->Advance(2000);
    store->AddCommand("c");
    store->Pause();
    EXPECT_EQ(store->GetElapsed(), 2);
    store->Stop();
    EXPECT_EQ(store->Finish("f", false), RecodeFinishResult::ListUnwritable);
    EXPECT_EQ(store->GetState(), RecodeState::Idle);
    EXPECT_EQ(ReadBytes(docs_ + "\\tavlo"), "in the way");
}

}  // namespace
