// Several processes on one settings file: 4 writers add 500 updates each under the file's mutex
// while this process keeps reading it; no update is lost and no reading ever sees a half-written
// file. Also: the library's records of a failed read, where logging is switched on.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <vector>

#include "settings_test_support.h"
#include "utilvex/setting_file.h"

namespace {

using SF = CSettingFile;

HANDLE StartWriter(const std::wstring& exe, const std::wstring& args) {
    std::wstring line = L"\"" + exe + L"\" " + args;
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return nullptr;
    CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Parses "k=v\r\n..." strictly: false for anything but whole records.
bool ParseWhole(const std::wstring& text, std::map<std::wstring, int>& values) {
    values.clear();
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find(L"\r\n", at);
        if (end == std::wstring::npos) return false;
        const std::wstring record = text.substr(at, end - at);
        const size_t eq = record.find(L'=');
        if (eq == std::wstring::npos || eq == 0) return false;
        values[record.substr(0, eq)] = _wtoi(record.c_str() + eq + 1);
        at = end + 2;
    }
    return true;
}

TEST(SettingSharing, FourProcessesLoseNoUpdateAndNeverSeeHalfAFile) {
    const std::wstring path = ScratchPath(L"shared.ini");
    const std::wstring exe = TestExeDirectory() + L"settings_writer.exe";
    const int kWriters = 4, kEach = 500;
    std::vector<HANDLE> writers;
    for (int i = 0; i < kWriters; ++i) {
        HANDLE h = StartWriter(
            exe, L"write \"" + path + L"\" " + std::to_wstring(i) + L" " + std::to_wstring(kEach));
        ASSERT_NE(h, nullptr) << "cannot start " << GetLastError();
        writers.push_back(h);
    }
    int reads = 0, lastCount = 0;
    for (;;) {
        const bool done = WaitForMultipleObjects(kWriters, writers.data(), TRUE, 0) == WAIT_OBJECT_0;
        CString text;
        if (SF::ReadFile(path.c_str(), text, SF::TextUtf8) && !text.IsEmpty()) {
            std::map<std::wstring, int> values;
            ASSERT_TRUE(ParseWhole(text.str(), values)) << "half-written: " << text.GetLength();
            int sum = 0;
            for (int i = 0; i < kWriters; ++i) sum += values[L"p" + std::to_wstring(i)];
            ASSERT_EQ(values[L"count"], sum) << "every update is in both counters";
            ASSERT_GE(values[L"count"], lastCount) << "the count never goes back";
            lastCount = values[L"count"];
            ++reads;
        }
        if (done) break;
        Sleep(5);
    }
    for (HANDLE h : writers) {
        DWORD code = 99;
        GetExitCodeProcess(h, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(h);
    }
    SF file(path.c_str(), SF::ModeRead, SF::TextUtf8, L"=", L"\r\n");
    EXPECT_STREQ(file.Get(L"count", L"").GetString(), std::to_wstring(kWriters * kEach).c_str());
    for (int i = 0; i < kWriters; ++i)
        EXPECT_STREQ(file.Get((L"p" + std::to_wstring(i)).c_str(), L"").GetString(),
                     std::to_wstring(kEach).c_str());
    EXPECT_GT(reads, 1) << "the reader ran alongside the writers";
    RecordProperty("concurrent_reads", reads);
}

TEST(SettingSharing, FailedReadIsLoggedWhereLoggingIsOn) {
    // A host of its own: the writer and the library copied into a scratch folder whose "Log"
    // folder holds the marker file.
    const std::wstring host = ScratchPath(L"host") + L"\\";
    ASSERT_TRUE(CreateDirectoryW(host.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((host + L"Log").c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(host + L"Log\\config.txt", ""));
    ASSERT_TRUE(CopyFileW((TestExeDirectory() + L"settings_writer.exe").c_str(),
                          (host + L"settings_writer.exe").c_str(), FALSE));
    ASSERT_TRUE(
        CopyFileW((TestExeDirectory() + L"utilvex.dll").c_str(), (host + L"utilvex.dll").c_str(), FALSE));
    const std::wstring missing = host + L"missing.ini";
    HANDLE h = StartWriter(host + L"settings_writer.exe", L"read \"" + missing + L"\"");
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(WaitForSingleObject(h, 30000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(h, &code);
    CloseHandle(h);
    EXPECT_EQ(code, 1u) << "ReadFile returned 0";
    const std::string log = ReadBytes(host + L"Log\\Settingfile.log");
    EXPECT_NE(
        log.find("ReadFileFailed; path:" + std::string(missing.begin(), missing.end()) + ", LastError:2"),
        std::string::npos)
        << log;
    EXPECT_NE(log.find("CSettingFile/"), std::string::npos) << log;
}

}  // namespace
