// The stand-ins of the outside programs behave as the tests and the program rely on.
#include <gtest/gtest.h>

#include "process_support.h"

using namespace spine_test;

TEST(Standins, CrashReportLibraryWritesAMinidumpUnderTheProgramFolder) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    Process helper;
    ASSERT_TRUE(helper.Start(self, "--child crash"));
    // The child ends once the library has written the dump; on a busy machine under Wine that
    // alone takes tens of seconds.
    const DWORD code = helper.WaitExit(120000);
    EXPECT_EQ(code, static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION));
    std::string name(self);
    name = name.substr(name.find_last_of('\\') + 1);
    name.resize(name.size() - 4);  // without ".exe"
    const std::string dump = BinDir() + "CrashDump\\" + name + "_" + std::to_string(helper.Pid()) + ".dmp";
    ASSERT_TRUE(FileExists(dump)) << dump;
    const std::string bytes = ReadWholeFile(dump);
    EXPECT_EQ(bytes.substr(0, 4), "MDMP");
    DeleteFileA(dump.c_str());
}

TEST(Standins, StatisticsProgramAppendsItsCommandLine) {
    const std::string folder = FreshFolder("statistics");
    InstallProgram(folder);
    for (const char* arguments : {"100000 123456 u-42", "1000010 123456 u-42"}) {
        Process statistics;
        ASSERT_TRUE(statistics.Start(folder + "QXWebStatistics.exe", arguments));
        EXPECT_EQ(statistics.WaitExit(10000), 0u);
    }
    const std::string expected = "\"" + folder + "QXWebStatistics.exe\" 100000 123456 u-42\r\n\"" + folder +
                                 "QXWebStatistics.exe\" 1000010 123456 u-42\r\n";
    EXPECT_EQ(ReadWholeFile(folder + "QXWebStatistics.log"), expected);
}
