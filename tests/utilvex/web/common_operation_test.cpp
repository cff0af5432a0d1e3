// The helper box's system members and free functions through utilvex.dll.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <iphlpapi.h>
#include <windows.h>

#include <ctime>
#include <set>
#include <string>
#include <thread>

#include "utilvex/common_functions.h"
#include "utilvex/common_operation.h"
#include "web_test_support.h"

namespace {

using CO = CCommonOperation;

// DeleteDirectory must remove a whole tree and return 1. The tree's name has a space and Chinese
// characters, and a read-only file sits two levels down. A plain file, a missing path and an empty
// string must each return 0.
TEST(CommonOperation, DeleteDirectoryRunsTheCommandInterpreter) {
    const std::wstring root = MakeScratchFolder(L"rd");
    const std::wstring tree = root + L"要删除 的\\";
    CreateDirectoryW(tree.c_str(), nullptr);
    CreateDirectoryW((tree + L"子\\").c_str(), nullptr);
    ASSERT_TRUE(WriteBytes(tree + L"子\\只读.txt", "x"));
    // A read-only file inside the tree must not stop the deletion.
    SetFileAttributesW((tree + L"子\\只读.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(WriteBytes(root + L"file.txt", "x"));
    EXPECT_EQ(CO::DeleteDirectory(tree.c_str()), 1);
    EXPECT_FALSE(DirectoryExists(tree));
    // A file is not a folder, so the call returns 0 and the file stays where it is.
    EXPECT_EQ(CO::DeleteDirectory((root + L"file.txt").c_str()), 0);
    EXPECT_TRUE(FileExists(root + L"file.txt"));
    EXPECT_EQ(CO::DeleteDirectory((root + L"missing").c_str()), 0);
    EXPECT_EQ(CO::DeleteDirectory(L""), 0);
}

// The source holds a plain file, a ".tmp" file, a file inside "log", a binary file with a zero
// byte three folders deep, and a read-only file. The target already holds a read-only copy of that
// last file.
TEST(CommonOperation, CopyFolderWithExclusions) {
    const std::wstring root = MakeScratchFolder(L"copy");
    const std::wstring from = root + L"源\\", to = root + L"目标\\";
    CreateDirectoryW(from.c_str(), nullptr);
    CreateDirectoryW((from + L"log").c_str(), nullptr);
    CreateDirectoryW((from + L"深\\").c_str(), nullptr);
    CreateDirectoryW((from + L"深\\更深").c_str(), nullptr);
    ASSERT_TRUE(WriteBytes(from + L"keep.txt", "keep"));
    ASSERT_TRUE(WriteBytes(from + L"skip.tmp", "skip"));
    ASSERT_TRUE(WriteBytes(from + L"log\\a.txt", "in log"));
    ASSERT_TRUE(WriteBytes(from + L"深\\更深\\文件.bin", std::string("\0\1", 2)));
    ASSERT_TRUE(WriteBytes(from + L"只读.txt", "new"));
    SetFileAttributesW((from + L"只读.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    CreateDirectoryW(to.c_str(), nullptr);
    ASSERT_TRUE(WriteBytes(to + L"只读.txt", "old"));
    SetFileAttributesW((to + L"只读.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    // With the exclusions ".tmp" and "\\log\\", only keep.txt, the nested binary and the read-only
    // file arrive. The read-only file in the target is overwritten with "new".
    EXPECT_EQ(CO::CopyFolder(from.c_str(), to.c_str(), {L".tmp", L"\\log\\"}), 1);
    const std::map<std::wstring, std::string> expected = {
        {L"keep.txt", "keep"}, {L"深\\更深\\文件.bin", std::string("\0\1", 2)}, {L"只读.txt", "new"}};
    EXPECT_EQ(FilesBelow(to), expected);
    EXPECT_TRUE(DirectoryExists(to + L"log"));  // the folder is made; its file was excluded
    // The copy that replaced the read-only target file must itself be writable.
    EXPECT_FALSE(GetFileAttributesW((to + L"只读.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    // Makes the source file writable again before the folder is copied onto itself.
    SetFileAttributesW((from + L"只读.txt").c_str(), FILE_ATTRIBUTE_NORMAL);

    // Copying a folder onto itself counts as success.
    EXPECT_EQ(CO::CopyFolder(from.c_str(), from.c_str(), {}), 1);
    EXPECT_EQ(CO::CopyFolder((root + L"missing").c_str(), to.c_str(), {}), 0);
    // A target whose parent folders do not exist makes the copy fail with 0.
    EXPECT_EQ(CO::CopyFolder(from.c_str(), (root + L"no\\such\\parent").c_str(), {}), 0);
}

TEST(CommonOperation, FileCreationTimes) {
    const std::wstring root = MakeScratchFolder(L"times");
    // Two readings of the local clock bracket the write, so the reported creation time must fall
    // between them. This implies GetFileCreateTime reports local time, not UTC.
    SYSTEMTIME before = {}, after = {};
    GetLocalTime(&before);
    ASSERT_TRUE(WriteBytes(root + L"new.txt", "x"));
    GetLocalTime(&after);
    SYSTEMTIME created = {};
    ASSERT_EQ(CO::GetFileCreateTime((root + L"new.txt").c_str(), created), 1);
    FILETIME a, b, c;
    SystemTimeToFileTime(&before, &a);
    SystemTimeToFileTime(&after, &b);
    SystemTimeToFileTime(&created, &c);
    // Creation lies between the two readings of the clock (file times have 2 s steps on some
    // file systems; a second's slack either way).
    const auto value = [](const FILETIME& t) {
        // Joins the two 32-bit halves into one count of 100-nanosecond ticks, so the times can be
        // compared as integers.
        return (static_cast<__int64>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    // 10,000,000 ticks of 100 ns make one second of slack.
    EXPECT_GE(value(c), value(a) - 10000000LL);
    EXPECT_LE(value(c), value(b) + 10000000LL);

    // The __int64 overload must give the local wall-clock fields counted as if they were UTC. No
    // time-zone shift is applied, so it equals _mkgmtime64 of the same SYSTEMTIME fields.
    __int64 seconds = 0;
    ASSERT_EQ(CO::GetFileCreateTime((root + L"new.txt").c_str(), seconds), 1);
    tm fields = {};
    fields.tm_year = created.wYear - 1900;
    fields.tm_mon = created.wMonth - 1;
    fields.tm_mday = created.wDay;
    fields.tm_hour = created.wHour;
    fields.tm_min = created.wMinute;
    fields.tm_sec = created.wSecond;
    EXPECT_EQ(seconds, _mkgmtime64(&fields));
    // A folder's creation time can be read too.
    EXPECT_EQ(CO::GetFileCreateTime(root.c_str(), created), 1);  // folders too
    EXPECT_EQ(CO::GetFileCreateTime((root + L"missing").c_str(), seconds), 0);
}

TEST(CommonOperation, ProductVersionOfTheLastTranslation) {
    EXPECT_STREQ(CO::GetFileVer((TestExeDirectory() + L"markers_probe.exe").c_str()).GetString(), L"2.5.0.7");
    EXPECT_TRUE(CO::GetFileVer((TestExeDirectory() + L"tool\\aapt.exe").c_str()).IsEmpty());
    EXPECT_TRUE(CO::GetFileVer(L"C:\\no\\such.exe").IsEmpty());
}

// CopyToClipboard must put the text on the clipboard as CF_TEXT bytes in code page 936. The
// Unicode form is then read back through the system's own conversion.
TEST(CommonOperation, ClipboardTextInTheSystemCodePage) {
    ASSERT_EQ(CO::CopyToClipboard(L"剪贴板 text 123"), 1);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE ansi = GetClipboardData(CF_TEXT);
    ASSERT_NE(ansi, nullptr);
    // Compares raw bytes, so this holds only where the ANSI text on the clipboard is in code page
    // 936.
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(ansi))), ToCodePage(L"剪贴板 text 123", 936));
    GlobalUnlock(ansi);
    HANDLE wide = GetClipboardData(CF_UNICODETEXT);  // the system's own conversion
    ASSERT_NE(wide, nullptr);
    EXPECT_STREQ(static_cast<const wchar_t*>(GlobalLock(wide)), L"剪贴板 text 123");
    GlobalUnlock(wide);
    // Closes the clipboard so that other programs and later tests can open it.
    CloseClipboard();
}

TEST(CommonOperation, LocalAddressIsOneOfTheComputersOwn) {
    const CString ip = CO::GetLocalIP();
    ASSERT_FALSE(ip.IsEmpty());
    // Loopback addresses are always accepted. Every IPv4 unicast address of every adapter is added
    // below.
    std::set<std::wstring> own = {L"127.0.0.1", L"127.0.1.1"};
    ULONG size = 0;
    // The first call passes no buffer only to learn the required size in bytes.
    GetAdaptersAddresses(AF_INET, 0, nullptr, nullptr, &size);
    // A std::string serves as a byte buffer of exactly that size.
    std::string buffer(size, '\0');
    auto* adapters = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(&buffer[0]);
    // If enumeration fails, only the loopback addresses are accepted.
    if (GetAdaptersAddresses(AF_INET, 0, nullptr, adapters, &size) == NO_ERROR)
        for (auto* a = adapters; a; a = a->Next)
            for (auto* u = a->FirstUnicastAddress; u; u = u->Next) {
                wchar_t text[64] = {};
                DWORD length = 64;
                WSAAddressToStringW(u->Address.lpSockaddr, u->Address.iSockaddrLength, nullptr, text,
                                    &length);
                own.insert(text);
            }
    EXPECT_EQ(own.count(ip.GetString()), 1u) << ToCodePage(ip.GetString(), CP_UTF8);
}

TEST(CommonOperation, ContentSizeFromTheTestBedsServer) {
    // The port of the test bed's HTTP server comes from the environment, so the test cannot run
    // without that server.
    const char* port = getenv("TESTBED_HTTP_PORT");
    ASSERT_NE(port, nullptr) << "the test bed's HTTP server is not running";
    const std::wstring base = L"http://127.0.0.1:" + FromCodePage(port, CP_ACP);
    // The size is expected to be read from the server's answer for /file/12345. An empty answer, a
    // closed port and an address that cannot be parsed all give 0.
    EXPECT_EQ(CO::HttpGetContentSize((base + L"/file/12345").c_str()), 12345);
    EXPECT_EQ(CO::HttpGetContentSize((base + L"/file/0").c_str()), 0);
    EXPECT_EQ(CO::HttpGetContentSize(L"http://127.0.0.1:1/closed"), 0);
    EXPECT_EQ(CO::HttpGetContentSize(L"not an address"), 0);
}

TEST(CommonOperation, ProcessIdFromTheExecutableName) {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    // Keeps the part after the last backslash. If there were none, npos + 1 wraps to 0 and the
    // whole path is kept.
    const std::wstring name = std::wstring(path).substr(std::wstring(path).rfind(L'\\') + 1);
    // The running test executable's own name must map back to this process's ID. An unknown name
    // gives 0xFFFFFFFF.
    EXPECT_EQ(CO::GetProcessIDFromName(name.c_str()), GetCurrentProcessId());
    EXPECT_EQ(CO::GetProcessIDFromName(L"no-such-program-here.exe"), 0xFFFFFFFFul);
}

// Each row sets PROBE_TEXT and runs markers_probe.exe, whose exit code is what the helper
// returned. "-t12|x" gives 12, but "-t|x" and "-t12" both give 0, so the number needs digits and a
// following '|'.
TEST(CommandLineMarkers, TheTable) {
    struct Case {
        const wchar_t* text;
        const wchar_t* arguments;
        DWORD exitCode;
    } cases[] = {
        {L"/autorun", L"autorun x /autorun", 1},
        {L"/AutoRun", L"autorun /autorun", 0},  // case-sensitive
        {L"--from-shortcut", L"shortcut --from-shortcut", 1},
        {L"--from-shortcut", L"shortcut other", 0},
        {L"-t", L"tool -t12|x", 12},
        {L"-t", L"tool -t|x", 0},
        {L"-t", L"tool -t12", 0},
        {L"-id=", L"tool -id=345|y|z", 345},
        {L"-q", L"tool none", 0},
    };
    for (const Case& c : cases) {
        SetEnvironmentVariableW(L"PROBE_TEXT", c.text);
        EXPECT_EQ(RunCommand(L"\"" + TestExeDirectory() + L"markers_probe.exe\" " + c.arguments), c.exitCode)
            << ToCodePage(c.arguments, CP_UTF8);
    }
    // A null value removes the variable so that it does not leak into later tests.
    SetEnvironmentVariableW(L"PROBE_TEXT", nullptr);
}

TEST(CommonFunctions, OemMarkerAndSkinColours) {
    const std::wstring root = MakeScratchFolder(L"skin");
    // Only existence is tested: a folder counts, a missing oem.dat gives 0, and an empty oem.dat
    // gives 1.
    EXPECT_EQ(CheckIsOemVersion(root.c_str()), 1);
    EXPECT_EQ(CheckIsOemVersion((root + L"oem.dat").c_str()), 0);
    ASSERT_TRUE(WriteBytes(root + L"oem.dat", ""));
    EXPECT_EQ(CheckIsOemVersion((root + L"oem.dat").c_str()), 1);
    EXPECT_EQ(CheckIsOemVersion(L""), 0);

    const std::wstring ini = root + L"skin.ini";
    ASSERT_TRUE(WriteBytes(ini,
                           "[Skin]\r\nTitle=10,20,30\r\nSpaced= 1 , 2 , 3 \r\nTwo=1,2\r\nFour=1,2,3,4\r\n"
                           "Words=a,b,c\r\nBig=256,0,0\r\nEmpty=\r\n"));
    const DWORD fallback = 0x00ABCDEF;
    // The three numbers are packed red, green, blue from the low byte up: 10 + 20·256 + 30·65536 =
    // 1971210.
    EXPECT_EQ(GetSkinColorFromConfigFile(ini.c_str(), L"Skin", L"Title", fallback),
              10u + 20u * 256 + 30u * 65536);
    EXPECT_EQ(GetSkinColorFromConfigFile(ini.c_str(), L"Skin", L"Spaced", fallback),
              1u + 2u * 256 + 3u * 65536);
    // Two or four parts, non-numbers, a value above 255, an empty value and a missing key each
    // give the fallback. A missing file does too.
    for (const wchar_t* key : {L"Two", L"Four", L"Words", L"Big", L"Empty", L"Missing"})
        EXPECT_EQ(GetSkinColorFromConfigFile(ini.c_str(), L"Skin", key, fallback), fallback)
            << ToCodePage(key, CP_UTF8);
    EXPECT_EQ(GetSkinColorFromConfigFile((root + L"none.ini").c_str(), L"Skin", L"Title", fallback),
              fallback);
}

TEST(CommonFunctions, MessageBoxFromAStringResource) {
    // Answers the box once it shows: checks its caption and text, then presses its button.
    std::wstring seenText;
    // Polls for up to 600 × 50 ms = 30 s for a dialog of class "#32770" titled "标题". It reads the
    // text of the box's child with ID 0xFFFF, then posts IDOK so that DoMessageBox returns.
    std::thread answer([&] {
        for (int i = 0; i < 600; ++i) {
            if (HWND box = FindWindowW(L"#32770", L"标题")) {
                wchar_t text[256] = {};
                GetDlgItemTextW(box, 0xFFFF, text, 256);
                seenText = text;
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                return;
            }
            Sleep(50);
        }
    });
    const int result = DoMessageBox(nullptr, 101, MB_OK);
    // Joining before reading seenText makes the thread's write visible here.
    answer.join();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(seenText, L"消息内容");
}

}  // namespace
