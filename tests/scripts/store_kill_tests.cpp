// A process killed in the middle of saving leaves the old file or the new one, whole: a helper
// process saves the script list in a loop, alternating between two lists, and is killed with
// TerminateProcess at random moments many times.
#include <gtest/gtest.h>
#include <windows.h>

#include <iostream>
#include <random>

#include "process_support.h"
#include "store_test_support.h"

using namespace store_test;

TEST(StoreFileKill, AKilledSaveLeavesTheOldFileOrTheNewOneWhole) {
    const std::string program = ScratchProgramFolder("killed_saves");
    const std::string list = program + "config\\Script.cfg";
    const std::string first = StoreHexOf(kScriptKey, HandScriptList(ManyScripts(3000, 1)));
    const std::string second = StoreHexOf(kScriptKey, HandScriptList(ManyScripts(1000, 2)));
    std::mt19937 random(15);
    int killsDuringAWrite = 0;
    for (int kill = 0; kill < 40; ++kill) {
        SCOPED_TRACE(kill);
        const std::string eventName =
            "store_saver_" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(kill);
        HANDLE firstSaveDone = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
        spine_test::Process saver;
        ASSERT_TRUE(saver.Start(spine_test::BinDir() + "store_saver.exe",
                                "\"" + program.substr(0, program.size() - 1) + "\" " + eventName));
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(firstSaveDone, 60000)) << "the saver never saved";
        CloseHandle(firstSaveDone);
        // Let it run a random while (the saves take some milliseconds each), then kill it.
        EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), saver.WaitExit(random() % 40));
        saver.Kill();
        ASSERT_FALSE(saver.Running());

        const std::string content = ReadBytes(list);
        EXPECT_TRUE(content == first || content == second) << "a file of " << content.size() << " bytes";
        for (const std::string& stray : spine_test::FilesIn(program + "config\\", "*.tmp")) {
            ++killsDuringAWrite;
            DeleteFileA((program + "config\\" + stray).c_str());
        }
    }
    EXPECT_FALSE(spine_test::FileExists(list + ".damaged"));
    std::cout << killsDuringAWrite << " of 40 kills came while a temporary file was being written\n";
}
