// Whole-file reads and replacing writes: exact bytes, files held by others, read-only files, and
// a writer killed at random moments, which must leave the old file or the new one, whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <random>
#include <string>
#include <vector>

#include "common/file_io.h"

// The helper that the replace-loop child runs uses this same function, so the test and the killed
// writer compare against identical bytes.
std::string ReplacedContent(int which);  // child_modes.cpp

namespace {

// Returns "<cwd>\<name>\" with a trailing backslash, so callers append file names directly. The
// read-only attribute is cleared before each delete because DeleteFileA refuses read-only files,
// such as the one a failed refusal test could leave behind. Afterwards Names sees only what the
// current test writes.
std::string FreshDir(const std::string& name) {
    char cwd[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, cwd);
    const std::string dir = std::string(cwd) + "\\" + name + "\\";
    // Left-overs of an earlier run: files only, one level.
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((dir + "*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            SetFileAttributesA((dir + entry.cFileName).c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA((dir + entry.cFileName).c_str());
        } while (FindNextFileA(find, &entry));
        FindClose(find);
    }
    // The result is ignored because CreateDirectoryA fails on a folder that already exists, and a
    // reused folder is as good as a new one.
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

// Lists the entry names in enumeration order, without "." and "..". It returns an empty vector
// when the folder cannot be listed. The tests use it to prove that a replace leaves no temporary
// files next to the target.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((dir + "*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return names;
}

// Records a non-fatal failure naming the path unless the result is ReadResult::Read. It then
// returns whatever text holds, so the caller's comparison fails too.
std::string Read(const std::string& path) {
    std::string text;
    EXPECT_EQ(ReadWholeFile(path, 0, &text), ReadResult::Read) << path;
    return text;
}

TEST(FileIo, ReplaceWritesExactBytes) {
    // A GBK folder name ("存储", B4 E6 B4 A2) and bytes of every value, zero bytes included.
    const std::string dir = FreshDir("file_io_\xB4\xE6\xB4\xA2");
    const std::string path = dir + "store.cfg";
    std::string bytes;
    // 1024 bytes are four runs of 0..255, so every byte value appears, including zero and 0x5C.
    for (int i = 0; i < 1024; ++i) bytes.push_back(static_cast<char>(i % 256));
    ASSERT_TRUE(ReplaceFileContent(path, bytes));
    EXPECT_EQ(Read(path), bytes);
    // A shorter content after a longer one checks that nothing of the 1024-byte tail survives the
    // replacement.
    ASSERT_TRUE(ReplaceFileContent(path, "short"));
    EXPECT_EQ(Read(path), "short");
    // An empty content must give an existing empty file, read as Read with "", not a missing one.
    ASSERT_TRUE(ReplaceFileContent(path, ""));
    EXPECT_EQ(Read(path), "");
    EXPECT_EQ(Names(dir), std::vector<std::string>{"store.cfg"});
}

TEST(FileIo, ReplaceRefusesHeldReadOnlyAndFolderlessTargets) {
    const std::string dir = FreshDir("file_io_refused");
    const std::string path = dir + "a.cfg";
    ASSERT_TRUE(ReplaceFileContent(path, "old"));

    // Share mode 0 denies every other opener while the handle is open. Both the replace and the
    // read must then fail, and the file must keep "old".
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ReplaceFileContent(path, "new"));
    std::string text;
    EXPECT_EQ(ReadWholeFile(path, 0, &text), ReadResult::Failed) << "held without sharing";
    CloseHandle(held);
    EXPECT_EQ(Read(path), "old");

    // With the read-only attribute set, the replace must fail. The error code must still be
    // ERROR_ACCESS_DENIED when GetLastError is read right after the call.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(ReplaceFileContent(path, "new"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The attribute is reset so that the following Read works and a later run's FreshDir can
    // delete the file.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(Read(path), "old");

    // A target whose parent folder does not exist fails, and the replace does not create the
    // folder.
    EXPECT_FALSE(ReplaceFileContent(dir + "missing\\b.cfg", "new"));
    EXPECT_EQ(ReadWholeFile(dir + "missing\\b.cfg", 0, &text), ReadResult::Missing);
    EXPECT_EQ(ReadWholeFile(dir + "none.cfg", 0, &text), ReadResult::Missing);
    EXPECT_EQ(Names(dir), std::vector<std::string>{"a.cfg"}) << "no temporary file stays behind";
}

TEST(FileIo, KilledWriterLeavesOneWholeFile) {
    const std::string dir = FreshDir("file_io_killed");
    const std::string path = dir + "store.cfg";
    // These are 3 MiB of 'a' and 5 MiB of 'b'. The different sizes mean a file cut off or mixed
    // from both equals neither.
    const std::string contents[2] = {ReplacedContent(0), ReplacedContent(1)};
    ASSERT_TRUE(ReplaceFileContent(path, contents[0]));
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // The fixed seed 7 gives the same sequence of kill delays on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        // The process id in the name keeps concurrent runs of this executable from sharing the
        // event.
        const std::string eventName = "file_io_killed_" + std::to_string(GetCurrentProcessId());
        // This is a manual-reset event, created unsignaled for each round, so a signal from an
        // earlier helper cannot satisfy this wait.
        HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
        std::string commandLine =
            "\"" + std::string(self) + "\" --child replace-loop \"" + path + "\" " + eventName;
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        ASSERT_TRUE(CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &startup, &info));
        // The writer is in its loop once it replaced the file a first time; then it is killed at
        // a random moment of one of the next saves.
        EXPECT_EQ(WaitForSingleObject(ready, 60000), WAIT_OBJECT_0);
        // The delay is 0 to 119 ms, spread over the helper's next saves.
        Sleep(random() % 120);
        // TerminateProcess gives the writer no chance to finish or clean up. Waiting on the
        // process handle makes sure it has really ended before the file is read.
        TerminateProcess(info.hProcess, 9);
        WaitForSingleObject(info.hProcess, INFINITE);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        CloseHandle(ready);
        const std::string text = Read(path);
        // The size in the message shows which partial state was found when neither content
        // matches.
        EXPECT_TRUE(text == contents[0] || text == contents[1]) << "size " << text.size();
    }
}

}  // namespace
