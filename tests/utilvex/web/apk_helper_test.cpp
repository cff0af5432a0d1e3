// CApkHelper through utilvex.dll with the real 7z.exe and our aapt.exe in the tool folder, on
// packages built by Debian's Android packaging tool; and that aapt.exe prints what Debian's own
// tool prints on the same packages, for every line the helper reads.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "utilvex/apk_helper.h"
#include "web_test_support.h"
#include "zip_builder.h"

namespace {

// The fixture packages sit in a folder next to the test executable; each has a .apk and a saved
// .badging.txt.
std::wstring Packages() {
    return TestExeDirectory() + L"fixtures\\packages\\";
}

// One row per fixture: the value GetAppInfo must return and the six texts it must fill, with empty
// text where the package has none.
struct Expected {
    const wchar_t* fixture;
    int result;
    const wchar_t *name, *package, *versionCode, *versionName, *activity, *icon;
};

// Worked out from each fixture's manifest and texts (tests/utilvex/web/packages).
const Expected kPackages[] = {
    {L"demo", 1, L"演示", L"com.example.demo", L"42", L"1.2.3 beta", L"com.example.demo.MainActivity",
     L"res\\drawable-hdpi-v4\\icon.png"},
    // The dump escapes backslashes and line breaks; the helper hands the text on as the dump has it.
    {L"escapes", 1, L"C:\\\\Tools\\\\App\\nSecond line 第二行", L"com.example.escapes", L"1", L"1",
     L"com.example.escapes.Main", L"res\\drawable-mdpi-v4\\icon.png"},
    {L"many", 1, L"Many", L"com.example.many", L"2147483647", L"9.9.9", L"com.example.many.Home",
     L"res\\drawable-hdpi-v4\\icon.png"},
    {L"mixed", 1, L"混合", L"com.example.mixed", L"12", L"1.2", L"com.example.mixed.First",
     L"res\\drawable-hdpi-v4\\icon.png"},
    {L"noicon", 0, L"无图标", L"org.example.noicon", L"3", L"0.3", L"org.example.other.Start", L""},
    {L"nolauncher", 1, L"Background Service", L"com.example.service", L"100000", L"10.0", L"",
     L"res\\drawable-mdpi-v4\\icon.png"},
    {L"noversion", 0, L"Plain Label", L"com.example.noversion", L"", L"", L"com.example.noversion.A",
     L"res\\drawable-xhdpi-v4\\icon.png"},
    {L"quotes", 1, L"鲍勃的“最好”应用", L"com.example.quotes", L"5", L"5 \\\"five\\\"",
     L"com.example.quotes.Main", L"res\\drawable-hdpi-v4\\icon.png"},
    {L"zhcn", 1, L"商店", L"cn.example.shop", L"7", L"2.0-测试", L"cn.example.shop.Launcher",
     L"res\\drawable-hdpi-v4\\icon.png"},
};

TEST(ApkHelper, EveryFixturePackage) {
    for (const Expected& e : kPackages) {
        SCOPED_TRACE(ToCodePage(e.fixture, CP_UTF8));
        // A fresh helper for each package, so nothing read from one package can carry into the
        // next.
        CApkHelper helper;
        CString name, package, code, version, activity, icon;
        // noicon and noversion answer 0 while their other fields are still filled, so every field
        // is checked whatever the result.
        EXPECT_EQ(helper.GetAppInfo((Packages() + e.fixture + L".apk").c_str(), name, package, code, version,
                                    activity, icon),
                  e.result);
        EXPECT_STREQ(name.GetString(), e.name);
        EXPECT_STREQ(package.GetString(), e.package);
        EXPECT_STREQ(code.GetString(), e.versionCode);
        EXPECT_STREQ(version.GetString(), e.versionName);
        EXPECT_STREQ(activity.GetString(), e.activity);
        EXPECT_STREQ(icon.GetString(), e.icon);
    }
}

TEST(ApkHelper, FilesThatAreNoPackages) {
    const std::wstring root = MakeScratchFolder(L"nopackage");
    // Five inputs that are not packages: plain text, a zip with no manifest, the first half of a
    // real package, a real package with bytes 100 to 399 zeroed, and a path that does not exist.
    // Each must answer 0 and leave the package name empty.
    ASSERT_TRUE(WriteBytes(root + L"text.apk", "just some text, no archive"));
    ASSERT_TRUE(WriteBytes(root + L"plain.apk", BuildZip({{"readme.txt", "a zip, but no package", true}})));
    const std::string demo = ReadFileBytes(Packages() + L"demo.apk");
    ASSERT_FALSE(demo.empty());
    ASSERT_TRUE(WriteBytes(root + L"cut.apk", demo.substr(0, demo.size() / 2)));
    std::string damaged = demo;
    for (size_t i = 100; i < 400; ++i) damaged[i] = 0;  // the manifest's compressed bytes
    ASSERT_TRUE(WriteBytes(root + L"damaged.apk", damaged));
    for (const wchar_t* file : {L"text.apk", L"plain.apk", L"cut.apk", L"damaged.apk", L"missing.apk"}) {
        SCOPED_TRACE(ToCodePage(file, CP_UTF8));
        CApkHelper helper;
        CString name, package, code, version, activity, icon;
        EXPECT_EQ(helper.GetAppInfo((root + file).c_str(), name, package, code, version, activity, icon), 0);
        EXPECT_TRUE(package.IsEmpty());
    }
}

TEST(ApkHelper, TheIconIsExtractedWithoutItsFolders) {
    const std::wstring out = MakeScratchFolder(L"icon");
    // An older icon.png is planted first, so the test shows that the extracted file replaces it.
    ASSERT_TRUE(WriteBytes(out + L"icon.png", "an older file of that name"));
    CApkHelper helper;
    EXPECT_EQ(helper.GetAppImageByApkFile((Packages() + L"demo.apk").c_str(), out.c_str(),
                                          L"res\\drawable-hdpi-v4\\icon.png"),
              1);
    const std::string png = ReadFileBytes(out + L"icon.png");
    // 24 bytes cover the 8-byte signature, the chunk length and type, and IHDR's width (bytes 16
    // to 19) and height.
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The hdpi icon of the fixture is 72 pixels wide (IHDR's big-endian width).
    EXPECT_EQ(static_cast<unsigned char>(png[19]), 72);
    // No res folder may appear: the icon lands directly in the output folder, not under its
    // archive path.
    EXPECT_FALSE(DirectoryExists(out + L"res"));
}

// Keeps the lines starting with one of the five prefixes, in order and including duplicates. A
// trailing carriage return is stripped first, so CRLF and LF outputs compare equal.
std::vector<std::string> LinesTheHelperReads(const std::string& dump) {
    std::vector<std::string> lines;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        for (const char* prefix :
             {"package:", "application-label", "application-icon-", "application:", "launchable-activity:"})
            if (line.compare(0, strlen(prefix), prefix) == 0) lines.push_back(line);
    }
    return lines;
}

// Runs a command line with stdout and stderr on the same pipe and returns everything the child
// wrote. On failure to create the pipe or start the process it returns an empty string.
std::string CaptureOutput(const std::wstring& commandLine) {
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!CreatePipe(&read, &write, &sa, 0)) return std::string();
    // Only the write end is inherited by the child; the read end stays with this process.
    SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = write;
    si.hStdError = write;
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may modify the command-line buffer, so a writable copy is passed.
    std::wstring line = commandLine;
    const BOOL started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                        nullptr, &si, &pi);
    // The parent's copy of the write end is closed at once, so ReadFile stops once the child exits
    // and its copy closes.
    CloseHandle(write);
    std::string out;
    if (started) {
        char chunk[4096];
        DWORD got = 0;
        while (ReadFile(read, chunk, sizeof(chunk), &got, nullptr) && got > 0) out.append(chunk, got);
        // The wait comes after the output has been read to its end and is capped at 60 seconds.
        WaitForSingleObject(pi.hProcess, 60000);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    CloseHandle(read);
    return out;
}

TEST(AaptStandIn, PrintsWhatTheRealToolPrintsForEveryLineTheHelperReads) {
    for (const Expected& e : kPackages) {
        SCOPED_TRACE(ToCodePage(e.fixture, CP_UTF8));
        // Debian's tool's saved output for the same package is the reference.
        const std::string native = ReadFileBytes(Packages() + e.fixture + L".badging.txt");
        ASSERT_FALSE(native.empty());
        const std::string ours =
            CaptureOutput(L"\"" + TestExeDirectory() + L"tool\\aapt.exe\" dump badging \"" + Packages() +
                          e.fixture + L".apk\"");
        const auto expected = LinesTheHelperReads(native);
        // At least three matching lines are required, so two outputs that both lack the lines
        // cannot match trivially.
        EXPECT_GE(expected.size(), 3u);
        EXPECT_EQ(LinesTheHelperReads(ours), expected);
    }
}

}  // namespace
