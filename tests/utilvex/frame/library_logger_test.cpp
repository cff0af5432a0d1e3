// CLogPrintfEx: switched on by Log\config.txt beside the host executable (the test executable
// here), always makes sure Log\ exists, and writes the library version before the message.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "frame/log_machine.h"
#include "frame/log_printf_ex.h"
#include "test_support.h"

namespace {

// Works in the real Log\ folder beside the test executable and leaves it as it found it: the
// marker and the log file are removed, and the folder too when this test made it.
class LibraryLogger : public ::testing::Test {
protected:
    void SetUp() override {
        logFolder_ = TestExeDirectory() + L"Log\\";
        marker_ = logFolder_ + L"config.txt";
        logName_ = L"utilvex_frame_test_" + std::to_wstring(GetCurrentProcessId()) + L".log";
        folderExisted_ = DirectoryExists(logFolder_);
        if (FileExists(marker_)) GTEST_SKIP() << "a Log\\config.txt of someone else is present";
    }
    void TearDown() override {
        DeleteFileW((logFolder_ + logName_).c_str());
        if (markerMade_) DeleteFileW(marker_.c_str());
        if (!folderExisted_) RemoveDirectoryW(logFolder_.c_str());  // only when empty
    }
    void MakeMarker() {
        CreateDirectoryW(logFolder_.c_str(), nullptr);
        HANDLE file = CreateFileW(marker_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        CloseHandle(file);
        markerMade_ = true;
    }

    std::wstring logFolder_, marker_, logName_;
    bool folderExisted_ = false;
    bool markerMade_ = false;
};

}  // namespace

TEST_F(LibraryLogger, WithoutTheMarkerNothingIsWrittenButTheFolderExists) {
    if (folderExisted_) RemoveDirectoryW(logFolder_.c_str());  // succeeds only when empty
    CLogPrintfEx log("C:\\work\\src\\Settingfile.cpp", logName_.c_str(), 12);
    log(L"not written %d", 1);
    EXPECT_FALSE(log.IsEnabled());
    EXPECT_TRUE(DirectoryExists(logFolder_));
    EXPECT_FALSE(FileExists(logFolder_ + logName_));
}

TEST_F(LibraryLogger, WithTheMarkerTheRecordCarriesTheVersionThenTheMessage) {
    MakeMarker();
    CLogPrintfEx("C:\\work\\src\\Settingfile.cpp", logName_.c_str(), 57)(L"open %s failed: %d", L"a.ini", 5);
    std::string bytes = ReadFileBytes(logFolder_ + logName_);
    std::regex record(
        "\r\n\\[PID [0-9]+\\]  [^\r\n]+ \\( [0-9]+ \\)  Settingfile\\.cpp/57 v1\\.1\\.0020\r\n"
        "open a\\.ini failed: 5\r\n");
    EXPECT_TRUE(std::regex_match(bytes, record)) << bytes;
}

TEST_F(LibraryLogger, ASourcePathWithoutBackslashIsTheWholeName) {
    MakeMarker();
    CLogPrintfEx("SystemInfo", logName_.c_str(), 3)(L"x");
    CLogPrintfEx("", logName_.c_str(), 4)(L"y");
    std::string bytes = ReadFileBytes(logFolder_ + logName_);
    EXPECT_NE(std::string::npos, bytes.find(")  SystemInfo/3 v1.1.0020\r\nx\r\n")) << bytes;
    EXPECT_NE(std::string::npos, bytes.find(")  /4 v1.1.0020\r\ny\r\n")) << bytes;
}

TEST(LogMachine, OnlyAnExactlyListedIdentifierCounts) {
    // This test's list holds one identifier; the test prefix has no HKLM\SOFTWARE\vorn value.
    const CString listed = L"0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
    EXPECT_EQ(1, IsListedLogMachine(listed));
    CString lower = listed;
    EXPECT_EQ(0, IsListedLogMachine(lower.MakeLower()));  // case-sensitive
    EXPECT_EQ(0, IsListedLogMachine(listed.Left(63)));
    EXPECT_EQ(0, IsListedLogMachine(listed + L"0"));
    EXPECT_EQ(0, IsListedLogMachine(L""));
    EXPECT_EQ(0, IsLogMachine());
}
