// DownloadFile against the local test server: bytes on disk after fresh, appended and resumed
// downloads, and what a refused or broken download leaves behind.
#include "scripts/http.h"
#include "http_test_support.h"

using http_test::FileExists;
using http_test::PatternBytes;
using http_test::ReadFileBytes;
using http_test::ServerUrl;
using http_test::WriteFileBytes;

namespace {

// Passed as the header argument of every download here, so no extra request header is sent.
const std::string kNoHeader;
constexpr unsigned kTimeoutMs = 30000;

class DownloadFileTest : public ::testing::Test {
protected:
    void SetUp() override { DeleteFileA(path_.c_str()); }
    void TearDown() override { DeleteFileA(path_.c_str()); }

    // Each call writes to path_ with no extra header; code receives 0 on success, the HTTP status
    // when the server refuses, or one of CHttp's own codes.
    bool Download(const std::string& route, unsigned& code, uint64_t resumeOffset = 0,
                  unsigned timeoutMs = kTimeoutMs) {
        return CHttp::GetInstance().DownloadFile(ServerUrl(route), path_, code, kNoHeader, timeoutMs,
                                                 resumeOffset);
    }

    // A relative name, so the file lands in the current directory; SetUp and TearDown delete it so
    // no test sees another's leftovers.
    const std::string path_ = "download-test.bin";
};

TEST_F(DownloadFileTest, FreshDownloadStoresTheBodyExactly) {
    REQUIRE_TEST_SERVER();
    // Starting at 99 shows that a 0 afterwards was written by DownloadFile, not left over.
    unsigned code = 99;
    ASSERT_TRUE(Download("/file/100000", code));
    EXPECT_EQ(code, 0u);
    // The comparison sits inside EXPECT_TRUE so a failure does not print both 100000-byte buffers.
    EXPECT_TRUE(ReadFileBytes(path_) == PatternBytes(0, 100000));
}

TEST_F(DownloadFileTest, ResumeCompletesAPartialFileByteForByte) {
    REQUIRE_TEST_SERVER();
    // Offsets inside the first piece, at a pattern period and at an odd place further on.
    for (const uint64_t offset : {1ull, 251ull, 40000ull, 99999ull}) {
        // The file already holds the first offset bytes, so the rest must continue from there: at
        // offset 251 the server sends 99749 bytes and the file ends at 100000.
        WriteFileBytes(path_, PatternBytes(0, static_cast<size_t>(offset)));
        unsigned code = 99;
        ASSERT_TRUE(Download("/file/100000", code, offset)) << offset;
        EXPECT_EQ(code, 0u);
        const std::string bytes = ReadFileBytes(path_);
        EXPECT_EQ(bytes.size(), 100000u) << offset;
        EXPECT_TRUE(bytes == PatternBytes(0, 100000)) << offset;
    }
}

TEST_F(DownloadFileTest, OffsetZeroAppendsToExistingContent) {
    REQUIRE_TEST_SERVER();
    WriteFileBytes(path_, "existing");
    unsigned code = 99;
    ASSERT_TRUE(Download("/file/1000", code));
    // Offset 0 means no range is asked for, and the body goes after what is there: 8 bytes of
    // "existing" plus 1000 gives 1008.
    EXPECT_TRUE(ReadFileBytes(path_) == "existing" + PatternBytes(0, 1000));
}

TEST_F(DownloadFileTest, ServerIgnoringTheRangeFailsAndLeavesTheFileAlone) {
    REQUIRE_TEST_SERVER();
    // Appending the whole body after the partial content would corrupt the file.
    WriteFileBytes(path_, PatternBytes(0, 40000));
    // Starting at 0 makes sure the failure code is really set.
    unsigned code = 0;
    EXPECT_FALSE(Download("/norange/100000", code, 40000));
    EXPECT_EQ(code, CHttp::kCodeRangeError);
    EXPECT_TRUE(ReadFileBytes(path_) == PatternBytes(0, 40000));
}

TEST_F(DownloadFileTest, RefusedStatusLeavesTheFileAlone) {
    REQUIRE_TEST_SERVER();
    struct Case {
        std::string route;
        uint64_t offset;
        unsigned code;
    };
    const Case cases[] = {
        {"/no-such-route", 0, 404},
        {"/status/500", 0, 500},
        {"/file/1000", 5000, 416},  // resuming past the end
    };
    for (const Case& c : cases) {
        WriteFileBytes(path_, "partial");
        unsigned code = 0;
        EXPECT_FALSE(Download(c.route, code, c.offset)) << c.route;
        EXPECT_EQ(code, c.code) << c.route;
        // The server's error page must not land in the file.
        EXPECT_EQ(ReadFileBytes(path_), "partial") << c.route;
    }
}

TEST_F(DownloadFileTest, PartialContentAnswerCountsAsSuccess) {
    REQUIRE_TEST_SERVER();
    unsigned code = 99;
    // This route answers 206 although no range was asked for; the body is still written.
    ASSERT_TRUE(Download("/partial", code));
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(ReadFileBytes(path_), "partial body");
}

TEST_F(DownloadFileTest, FollowsRedirects) {
    REQUIRE_TEST_SERVER();
    unsigned code = 99;
    ASSERT_TRUE(Download("/redirect?to=/file/3000", code));
    EXPECT_TRUE(ReadFileBytes(path_) == PatternBytes(0, 3000));
}

TEST_F(DownloadFileTest, StalledDownloadTimesOut) {
    REQUIRE_TEST_SERVER();
    unsigned code = 0;
    const uint64_t start = http_test::NowMs();
    // The server stalls for 20 s but the limit is 2 s; the 8000 ms bound leaves room for a slow
    // test machine.
    EXPECT_FALSE(Download("/stall?seconds=20", code, 0, 2000));
    EXPECT_EQ(code, CHttp::kCodeTimedOut);
    EXPECT_LT(http_test::NowMs() - start, 8000u);
}

TEST_F(DownloadFileTest, FileThatCannotBeOpenedFailsWithoutTouchingAnything) {
    REQUIRE_TEST_SERVER();
    // Created so the second path names a folder rather than a missing file.
    CreateDirectoryA("a-folder", nullptr);
    const std::string paths[] = {
        "no-such-folder\\file.bin",  // the folder is missing
        "a-folder",                  // a folder, not a file
        "bad<name>.bin",             // a name Windows refuses
    };
    for (const std::string& path : paths) {
        unsigned code = 0;
        EXPECT_FALSE(
            CHttp::GetInstance().DownloadFile(ServerUrl("/file/1000"), path, code, kNoHeader, kTimeoutMs, 0))
            << path;
        EXPECT_EQ(code, CHttp::kCodeWriteError) << path;
    }
    // A failed download does not create the missing folder.
    EXPECT_FALSE(FileExists("no-such-folder"));
    RemoveDirectoryA("a-folder");
}

TEST_F(DownloadFileTest, ChinesePathInTheSystemCodePage) {
    REQUIRE_TEST_SERVER();
    // The path goes to DownloadFile as narrow bytes in the system code page, then is checked below
    // through its UTF-16 name.
    const std::string path = "下载的脚本.bin";  // GBK bytes
    DeleteFileA(path.c_str());
    unsigned code = 99;
    ASSERT_TRUE(
        CHttp::GetInstance().DownloadFile(ServerUrl("/file/500"), path, code, kNoHeader, kTimeoutMs, 0));
    // The file carries the Chinese name, looked up here by its UTF-16 name.
    HANDLE file =
        CreateFileW(L"下载的脚本.bin", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    CloseHandle(file);
    EXPECT_EQ(size.QuadPart, 500);
    DeleteFileA(path.c_str());
}

TEST_F(DownloadFileTest, LargeFileArrivesWhole) {
    REQUIRE_TEST_SERVER();
    // An odd size of 16777223 bytes, so the last piece ends partway through a buffer.
    constexpr size_t kSize = 16 * 1024 * 1024 + 7;
    unsigned code = 99;
    ASSERT_TRUE(Download("/file/" + std::to_string(kSize), code));
    const std::string bytes = ReadFileBytes(path_);
    ASSERT_EQ(bytes.size(), kSize);
    EXPECT_TRUE(bytes == PatternBytes(0, kSize));
}

TEST_F(DownloadFileTest, FileStaysReadableByOthersDuringTheDownload) {
    REQUIRE_TEST_SERVER();
    // Another handle that shares reading and writing, open across the whole transfer.
    HANDLE other = CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_ALWAYS, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    unsigned code = 99;
    EXPECT_TRUE(Download("/file/2000", code));
    char buffer[2000] = {};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(other, buffer, sizeof buffer, &read, nullptr));
    CloseHandle(other);
    EXPECT_EQ(read, 2000u);
    EXPECT_TRUE(std::string(buffer, read) == PatternBytes(0, 2000));
}

}  // namespace
