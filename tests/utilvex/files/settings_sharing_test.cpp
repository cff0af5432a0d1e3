// Several processes on one settings file: 4 writers replace the whole file 300 times each,
// relying on CSettingFile alone for the file's mutex (they take no lock of their own), while this
// process keeps reading it: no reading ever sees an empty, half-written or mixed file, and the file
// ends as one writer's last version. Also: the library's records of a failed read, where logging
// is switched on.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <map>
#include <string>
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
bool ParseWhole(const std::wstring& text, std::map<std::wstring, std::wstring>& values) {
    values.clear();
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find(L"\r\n", at);
        if (end == std::wstring::npos) return false;
        const std::wstring record = text.substr(at, end - at);
        const size_t eq = record.find(L'=');
        if (eq == std::wstring::npos || eq == 0) return false;
        values[record.substr(0, eq)] = record.substr(eq + 1);
        at = end + 2;
    }
    return true;
}

constexpr int kRecords = 400;  // as settings_writer.cpp writes them

// Empty when `text` is one whole version of one writer (see settings_writer.cpp), else what is
// wrong with it. `writer` and `round` receive the version's origin.
std::string CheckVersion(const std::wstring& text, std::wstring& writer, int& round) {
    if (text.empty()) return "empty file";
    std::map<std::wstring, std::wstring> values;
    if (!ParseWhole(text, values)) return "half a record at the end";
    if (values.size() != kRecords + 3u) return "wrong number of records: " + std::to_string(values.size());
    if (values[L"count"] != std::to_wstring(kRecords)) return "bad count";
    writer = values[L"writer"];
    round = _wtoi(values[L"round"].c_str());
    const std::wstring expected = writer + L":" + values[L"round"] + L":" + std::wstring(24, L'x');
    for (int i = 0; i < kRecords; ++i) {
        wchar_t key[8];
        swprintf(key, 8, L"r%03d", i);
        if (values[key] != expected) return "records of several versions";
    }
    return std::string();
}

TEST(SettingSharing, WritersRelyingOnTheClassNeverShowAPartFile) {
    const std::wstring path = ScratchPath(L"shared.ini");
    const std::wstring exe = TestExeDirectory() + L"settings_writer.exe";
    const int kWriters = 4, kEach = 300;
    std::vector<HANDLE> writers;
    for (int i = 0; i < kWriters; ++i) {
        HANDLE h = StartWriter(
            exe, L"write \"" + path + L"\" " + std::to_wstring(i) + L" " + std::to_wstring(kEach));
        ASSERT_NE(h, nullptr) << "cannot start " << GetLastError();
        writers.push_back(h);
    }
    int reads = 0;
    std::map<std::wstring, int> lastRound;  // per writer: its versions come in order
    for (;;) {
        const bool done = WaitForMultipleObjects(kWriters, writers.data(), TRUE, 0) == WAIT_OBJECT_0;
        CString text;
        // Before the first write the file is missing; from then on it always holds a version.
        if (SF::ReadFile(path.c_str(), text, SF::TextUtf8)) {
            std::wstring writer;
            int round = -1;
            const std::string fault = CheckVersion(text.str(), writer, round);
            ASSERT_EQ(fault, "") << "read " << reads << ", " << text.GetLength() << " characters";
            ASSERT_GE(round, lastRound[writer]) << "a writer's versions never go back";
            lastRound[writer] = round;
            ++reads;
        }
        if (done) break;
        Sleep(2);
    }
    for (HANDLE h : writers) {
        DWORD code = 99;
        GetExitCodeProcess(h, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(h);
    }
    CString text;
    ASSERT_TRUE(SF::ReadFile(path.c_str(), text, SF::TextUtf8));
    std::wstring writer;
    int round = -1;
    EXPECT_EQ(CheckVersion(text.str(), writer, round), "");
    EXPECT_EQ(round, kEach - 1) << "the last write of all is some writer's last version";
    EXPECT_GT(reads, 10) << "the reader ran alongside the writers";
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
