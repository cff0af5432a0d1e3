// The shell console across real processes: the simulated phone (with its object store), a host
// process in the screen window's place (shell_host.exe: media library, object-storage library,
// CShellCommand), and the console program it starts, driven through its window.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <cstdio>
#include <string>

#include "phone_process.h"
#include "protocol/control_wire.h"
#include "shell_test_support.h"

namespace {

using shell_test::ConsoleWindow;

// FindWindowA looks the console up by this title, so these bytes must match the name the host
// receives.
const char kDeviceName[] = "测试手机 7";  // GBK bytes: the console's title
// Every order-derived field of the AdbShell message (nOrderID, OrderId, token, PostFolderName,
// UCID) carries this number.
constexpr int kOrder = 778899;

// Holds one phone, one host and one console for the whole suite, all started in SetUpTestSuite.
// searchMs and searches stay at -1, and filesPort at 0, until the phone and the host status file
// have supplied them.
struct Fixture {
    PhoneProcess phone;
    shell_test::Process host;
    std::string scratch;
    ConsoleWindow console;
    HWND screen = nullptr;
    long long searchMs = -1;
    int searches = -1;
    uint16_t filesPort = 0;
};
// Null outside the suite's lifetime; SetUp skips each test while it is null.
Fixture* g = nullptr;

// Asks the phone for a file by its UTF-8 path. found is true only when the phone answers ok and
// the base64 content decodes.
std::string PhoneFile(const std::string& utf8Path, bool* found) {
    cJSON* j = g->phone.CommandJson("file " + utf8Path);
    std::string bytes;
    *found = cJSON_IsTrue(cJSON_GetObjectItem(j, "ok")) &&
             standin::Base64Decode(cJSON_GetStringValue(cJSON_GetObjectItem(j, "base64")), &bytes);
    cJSON_Delete(j);
    return bytes;
}

double StoreNumber(const char* name) {
    cJSON* j = g->phone.CommandJson("store");
    const double value = cJSON_GetNumberValue(cJSON_GetObjectItem(j, name));
    cJSON_Delete(j);
    return value;
}

class ConsoleRoundTrip : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        g = new Fixture();
        g->scratch = shell_test::FreshFolder("console");
        ASSERT_TRUE(g->phone.Start(Widen(g->scratch)));
        cJSON* ports = g->phone.CommandJson("ports");
        // This is the object store's HTTP port. A value of 0 means the phone named none, and the
        // assertion stops the setup there.
        g->filesPort = static_cast<uint16_t>(cJSON_GetNumberValue(cJSON_GetObjectItem(ports, "files")));
        cJSON_Delete(ports);
        ASSERT_NE(g->filesPort, 0);
        // The host inherits these: where the object store is, and slow uploads to watch and cancel.
        SetEnvironmentVariableA("KVOBS_STORE", ("http://127.0.0.1:" + std::to_string(g->filesPort)).c_str());
        SetEnvironmentVariableA("KVOBS_UPLOAD_DELAY_MS", "40");

        const std::string status = g->scratch + "host_status.json";
        // The host's single argument packs four fields separated by '|': the status file it
        // writes, the phone's control address, the order number and the device name.
        ASSERT_TRUE(g->host.Start(shell_test::BinDir() + "shell_host.exe",
                                  status + "|127.0.0.1:" + std::to_string(g->phone.controlPort()) + "|" +
                                      std::to_string(kOrder) + "|" + kDeviceName));
        // The console search takes 50 × 100 ms after the connection.
        std::string text;
        // Polls every 50 ms, up to 300 times (about 15 s), until the host has written its status
        // file. The console search alone can take 5 s.
        for (int i = 0; i < 300 && text.empty(); ++i) {
            Sleep(50);
            text = shell_test::ReadWholeFile(status);
        }
        cJSON* j = cJSON_Parse(text.c_str());
        // Window handles arrive as JSON numbers and are turned back into HWNDs through INT_PTR.
        g->screen = reinterpret_cast<HWND>(
            static_cast<INT_PTR>(cJSON_GetNumberValue(cJSON_GetObjectItem(j, "screen"))));
        g->console = ConsoleWindow(reinterpret_cast<HWND>(
            static_cast<INT_PTR>(cJSON_GetNumberValue(cJSON_GetObjectItem(j, "console")))));
        g->searchMs = static_cast<long long>(cJSON_GetNumberValue(cJSON_GetObjectItem(j, "searchMs")));
        g->searches = static_cast<int>(cJSON_GetNumberValue(cJSON_GetObjectItem(j, "searches")));
        cJSON_Delete(j);
        // If no console was found, the setup fails here, and SetUp then skips every test.
        ASSERT_NE(g->console.handle(), nullptr) << text;
    }

    static void TearDownTestSuite() {
        // Closing the screen window lets the host exit with code 0, which in turn makes the
        // console close itself.
        if (g->screen) PostMessageA(g->screen, WM_CLOSE, 0, 0);
        EXPECT_EQ(g->host.WaitExit(5000), 0u);
        // The console closes itself once the phone window is gone.
        for (int i = 0; i < 100 && IsWindow(g->console.handle()); ++i) Sleep(30);
        EXPECT_FALSE(IsWindow(g->console.handle()));
        g->phone.Stop();
        delete g;
        g = nullptr;
    }

    void SetUp() override {
        if (!g || !g->console.handle()) GTEST_SKIP() << "no console";
        // from marks the first console line this test may match, so output left by earlier tests
        // is never taken for this test's output.
        from = g->console.Lines().size();
    }

    // Types a line; returns the index of its echo.
    size_t Type(const std::string& line) {
        // Waits up to 3 s for the echo "> line" at or after from, then moves from just past it, so
        // later waits see only this command's output. The returned index is the first line after
        // the echo. If no echo appears, from restarts at 1.
        g->console.Type(line);
        const int echo = g->console.WaitForLine("> " + line, from, 3000);
        EXPECT_GE(echo, 0) << line;
        from = static_cast<size_t>(echo < 0 ? 0 : echo) + 1;
        return from;
    }

    // Clamps index to the line count, so an index past the end gives an empty list.
    std::vector<std::string> LinesSince(size_t index) {
        std::vector<std::string> lines = g->console.Lines();
        return std::vector<std::string>(
            lines.begin() + static_cast<long>(index < lines.size() ? index : lines.size()), lines.end());
    }

    size_t from = 0;
};

TEST_F(ConsoleRoundTrip, ConsoleIsStartedAndFoundByItsChineseTitle) {
    EXPECT_EQ(FindWindowA("#32770", kDeviceName), g->console.handle());
    char className[64] = {};
    GetClassNameA(g->console.handle(), className, sizeof(className));
    EXPECT_STREQ(className, "#32770");
    EXPECT_TRUE(IsWindowVisible(g->console.handle()));
    // The search (up to 50 searches 100 ms apart) ends with the first one that finds the window.
    EXPECT_GE(g->searches, 1);
    // Fewer than 50 searches shows that the search stopped because it found the window, not
    // because its tries ran out.
    EXPECT_LT(g->searches, 50);
    printf("[ figures  ] console start and search: %lld ms, %d searches\n", g->searchMs, g->searches);
}

TEST_F(ConsoleRoundTrip, FirstCommandsOfTheProcessAreNumberedFrom10000AndCancelTakesNone) {
    const unsigned long long since = g->phone.LastCall();
    Type("shell getprop ro.product.model");
    EXPECT_GE(g->console.WaitForLine("Simulated Phone", from), 0);
    std::string text;
    ASSERT_TRUE(g->phone.WaitCall("AdbShell", since, &text));
    // The first shell command of the host process takes task number 10000; the next one must take
    // 10001.
    EXPECT_EQ(text,
              "{\"adbCmd\":\"shell\",\"shellCmd\":\"getprop "
              "ro.product.model\",\"nTaskID\":10000,\"nOrderID\":778899,"
              "\"token\":\"signer-778899\",\"PostFolderName\":\"folder-778899\",\"OrderId\":778899,\"UCID\":"
              "\"ucid-778899\",\"isRooted\":true,\"isNeedResultMsg\":true}");

    // Nothing pending: a cancel reaches nobody. Broken commands are dropped as well.
    const unsigned long long beforeCancel = g->phone.LastCall();
    // Typed with nothing pending; the LastCall check at the end proves that it produced no call
    // and used no task number.
    Type("cancel");
    // Each raw line is either not JSON, not an object, unterminated, missing adbCmd, or carrying a
    // non-string adbCmd. None of them may produce a call or any console output.
    for (const char* raw : {"raw {\"shellCmd\":\"ls\"}", "raw not json", "raw {\"adbCmd\":7}", "raw [1,2]",
                            "raw {\"adbCmd\":\"shell\""})
        Type(raw);
    // from is now the line after the last raw echo, so LinesSince(afterBroken - 1) starts at that
    // echo itself.
    const size_t afterBroken = from;
    Type("shell ls /sdcard");
    EXPECT_GE(g->console.WaitForLine("notes.txt", from), 0);
    // Only the console's own echoes came back for the broken lines.
    for (const std::string& line : LinesSince(afterBroken - 1))
        EXPECT_TRUE(line.compare(0, 2, "> ") == 0 || line == "Alarms" || line == "DCIM" ||
                    line == "Download" || line == "Movies" || line == "Music" || line == "Pictures" ||
                    line == "notes.txt")
            << line;
    ASSERT_TRUE(g->phone.WaitCall("AdbShell", beforeCancel, &text));
    EXPECT_NE(text.find("\"shellCmd\":\"ls /sdcard\",\"nTaskID\":10001,"), std::string::npos) << text;
    // LastCall counts the phone's calls, so beforeCancel + 1 means the ls command was the only
    // call after the cancel and the raw lines.
    EXPECT_EQ(g->phone.LastCall(), beforeCancel + 1);  // the one shell command, nothing else
}

TEST_F(ConsoleRoundTrip, ShellErrorsComeBackAsText) {
    Type("shell ls /nowhere");
    EXPECT_GE(g->console.WaitForLine("ls: /nowhere: No such file or directory", from), 0);
    Type("shell frobnicate");
    EXPECT_GE(g->console.WaitForLine("/system/bin/sh: frobnicate: not found", from), 0);
}

TEST_F(ConsoleRoundTrip, PushUploadsOnceThenTheStoredFileIsReused) {
    const std::string content = "hello from the computer\n";
    const std::string local = g->scratch + "a.txt";
    shell_test::WriteWholeFile(local, content);
    const double uploads = StoreNumber("uploads");

    const uint64_t start = shell_test::NowMs();
    const size_t typed = Type("push \"" + local + "\" /sdcard/a.txt");
    const int done = g->console.WaitForLine("push /sdcard/a.txt ok", from);
    ASSERT_GE(done, 0);
    printf("[ figures  ] push of a new file (upload, phone fetch): %llu ms\n",
           static_cast<unsigned long long>(shell_test::NowMs() - start));
    const std::vector<std::string> lines = LinesSince(typed);
    // The first line after the echo is the upload's final progress text.
    EXPECT_EQ(lines.front(), "文件上传OBS中:100%");
    bool found = false;
    EXPECT_EQ(PhoneFile("/sdcard/a.txt", &found), content);
    EXPECT_TRUE(found);
    EXPECT_EQ(StoreNumber("uploads"), uploads + 1);

    // The same content under a Chinese name, into a folder: the store has it, no upload.
    const std::string copy = g->scratch + "报告.txt";
    shell_test::WriteWholeFile(copy, content);
    const unsigned long long since = g->phone.LastCall();
    // The phone path ends in a slash, so the file keeps its local Chinese name inside that folder.
    const size_t typed2 = Type("push \"" + copy + "\" /sdcard/Download/");
    ASSERT_GE(g->console.WaitForLine("push /sdcard/Download/ ok", from), 0);
    for (const std::string& line : LinesSince(typed2))
        EXPECT_EQ(line.find("文件上传OBS中"), std::string::npos);
    // The upload count is unchanged because content the store already holds is reused.
    EXPECT_EQ(StoreNumber("uploads"), uploads + 1);
    EXPECT_EQ(PhoneFile(u8"/sdcard/Download/报告.txt", &found), content);
    std::string call;
    ASSERT_TRUE(g->phone.WaitCall("AdbPush", since, &call));
    // The AdbPush call names the file in UTF-8 and points at the local store's address.
    EXPECT_NE(call.find(u8"\"resName\":\"报告.txt\",\"obsUrl\":\"http://127.0.0.1:"), std::string::npos)
        << call;
}

TEST_F(ConsoleRoundTrip, InstallIsRecordedOnThePhone) {
    const std::string apk = g->scratch + "demo.apk";
    shell_test::WriteWholeFile(apk, "package=com.example.demo\nnot really an archive\n");
    Type("install \"" + apk + "\"");
    ASSERT_GE(g->console.WaitForLine("install  Success", from), 0);  // no phone path: empty middle
    Type("shell pm list packages");
    EXPECT_GE(g->console.WaitForLine("package:com.example.demo", from), 0);
}

TEST_F(ConsoleRoundTrip, PullDownloadsIntoANewFolderAndAppendsToAnExistingFile) {
    // Creates the phone-side file through the phone's control command before the pull.
    ASSERT_NE(g->phone.Command("put /sdcard/Download/notes.txt pulled text").find("true"), std::string::npos);
    const std::string target = g->scratch + "新文件夹\\deeper\\notes.txt";
    // Neither folder exists yet, so the pull must create both levels.
    ASSERT_FALSE(shell_test::FolderExists(g->scratch + "新文件夹"));
    const uint64_t start = shell_test::NowMs();
    Type("pull /sdcard/Download/notes.txt \"" + target + "\"");
    const int ok = g->console.WaitForLine("文件下载成功", from);
    ASSERT_GE(ok, 0);
    printf("[ figures  ] pull (phone offer, download): %llu ms\n",
           static_cast<unsigned long long>(shell_test::NowMs() - start));
    // The three lines after the echo are the command's result, the download address and the
    // success text.
    const std::vector<std::string> lines = LinesSince(from);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "pull /sdcard/Download/notes.txt ok");
    const std::string prepared = "准备下载文件:http://127.0.0.1:";
    EXPECT_EQ(lines[1].compare(0, prepared.size(), prepared), 0) << lines[1];
    EXPECT_EQ(shell_test::ReadWholeFile(target), "pulled text");

    // A second pull into the same file keeps what was there (the download appends).
    Type("pull /sdcard/Download/notes.txt \"" + target + "\"");
    ASSERT_GE(g->console.WaitForLine("文件下载成功", from), 0);
    // The second download appends to the existing file instead of replacing it.
    EXPECT_EQ(shell_test::ReadWholeFile(target), "pulled textpulled text");
}

TEST_F(ConsoleRoundTrip, PullFailuresAreReportedAndLeaveNoFile) {
    // A plain file named blocker makes creating blocker\sub fail, and the console reports that
    // with the folder's path.
    shell_test::WriteWholeFile(g->scratch + "blocker", "a file, not a folder");
    const std::string blocked = g->scratch + "blocker\\sub\\a.txt";
    Type("pull /sdcard/notes.txt \"" + blocked + "\"");
    ASSERT_GE(g->console.WaitForLine("创建文件夹:" + g->scratch + "blocker\\sub失败", from), 0);
    EXPECT_EQ(LinesSince(from).front(), "pull /sdcard/notes.txt ok");
    EXPECT_FALSE(shell_test::FileExists(blocked));

    const std::string missingTarget = g->scratch + "missing.txt";
    Type("pull /sdcard/missing.txt \"" + missingTarget + "\"");
    ASSERT_GE(g->console.WaitForLine("文件下载失败", from), 0);
    // When the phone file is missing, the command fails, the download line carries no address, and
    // no local file is created.
    EXPECT_EQ(LinesSince(from),
              (std::vector<std::string>{
                  "pull /sdcard/missing.txt fail: remote object '/sdcard/missing.txt' does not exist",
                  "准备下载文件:", "文件下载失败"}));
    EXPECT_FALSE(shell_test::FileExists(missingTarget));
}

TEST_F(ConsoleRoundTrip, UploadFailureAndCancelledUpload) {
    // A local file that does not exist ends with the upload failure text.
    Type("push \"" + g->scratch + "no such file.txt\" /sdcard/x.txt");
    EXPECT_GE(g->console.WaitForLine("文件上传OBS失败", from), 0);

    // 3 MiB in 48 pieces, 40 ms apart: time to cancel while it runs.
    const std::string big = g->scratch + "big.bin";
    // 3 << 20 is 3,145,728 bytes. In 48 pieces of 65,536 bytes, 40 ms apart, the upload takes
    // about 1.9 s.
    shell_test::WriteWholeFile(big, std::string(3u << 20, 'b'));
    const double uploads = StoreNumber("uploads");
    Type("push \"" + big + "\" /sdcard/big.bin");
    ASSERT_GE(g->console.WaitForPrefix("文件上传OBS中:", from), 0);
    Type("cancel");
    Sleep(2500);  // longer than the whole upload would take
    // One progress text may already have been on its way when the cancel came; nothing else.
    const std::vector<std::string> after = LinesSince(from);
    EXPECT_LE(after.size(), 1u);
    const std::string progress = "文件上传OBS中:";
    for (const std::string& line : after) EXPECT_EQ(line.compare(0, progress.size(), progress), 0) << line;
    for (const std::string& line : after) EXPECT_NE(line, "文件上传OBS中:100%");
    bool found = true;
    PhoneFile("/sdcard/big.bin", &found);
    // The cancelled file never reaches the phone, and the store's upload count stays where it was.
    EXPECT_FALSE(found);
    EXPECT_EQ(StoreNumber("uploads"), uploads);
}

}  // namespace
