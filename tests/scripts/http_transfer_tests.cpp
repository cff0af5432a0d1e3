// GET and POST against the local test server: accepted statuses, codes, redirects, time-outs,
// the extra header line and referer, and transfers on several threads at once.
#include <thread>
#include <vector>

#include "scripts/http.h"
#include "http_test_support.h"

using http_test::ServerUrl;

namespace {

// Empty values for the extra header line and the referer. The echo test checks that with empty
// values neither header goes out.
const std::string kNoHeader;
const std::string kNoReferer;
// Gives every ordinary transfer 30 s. The stall tests pass 2000 ms of their own.
constexpr unsigned kTimeoutMs = 30000;

TEST(HttpGet, ReturnsTheBodyWithCodeZero) {
    REQUIRE_TEST_SERVER();
    // answer and code start non-empty and non-zero, so the checks prove HttpGet overwrites both.
    // On success the code is 0, not the HTTP status.
    std::string answer = "stale";
    unsigned code = 99;
    EXPECT_TRUE(
        CHttp::GetInstance().HttpGet(ServerUrl("/text"), answer, code, kNoHeader, kTimeoutMs, kNoReferer));
    EXPECT_EQ(answer, "hello from the test server");
    EXPECT_EQ(code, 0u);
}

// For GET, status 206 counts as success just like 200. HttpPost treats 206 as a failure (see its
// status test below).
TEST(HttpGet, PartialContentCountsAsSuccess) {
    REQUIRE_TEST_SERVER();
    std::string answer;
    unsigned code = 99;
    EXPECT_TRUE(
        CHttp::GetInstance().HttpGet(ServerUrl("/partial"), answer, code, kNoHeader, kTimeoutMs, kNoReferer));
    EXPECT_EQ(answer, "partial body");
    EXPECT_EQ(code, 0u);
}

TEST(HttpGet, RefusedStatusesFailWithTheStatusAndAnEmptyAnswer) {
    REQUIRE_TEST_SERVER();
    // 201 and 204 are success statuses in HTTP, but HttpGet refuses them like the errors: it
    // returns false, puts the status into code and clears the stale answer.
    for (const unsigned status : {201u, 204u, 400u, 403u, 404u, 500u, 503u}) {
        std::string answer = "stale";
        unsigned code = 0;
        EXPECT_FALSE(CHttp::GetInstance().HttpGet(ServerUrl("/status/" + std::to_string(status)), answer,
                                                  code, kNoHeader, kTimeoutMs, kNoReferer))
            << status;
        EXPECT_EQ(code, status);
        EXPECT_EQ(answer, "") << status;
    }
}

TEST(HttpGet, TransferFailuresGiveTheLibcurlNumber) {
    REQUIRE_TEST_SERVER();
    struct Case {
        std::string url;
        unsigned code;
    };
    // code holds either an HTTP status or a libcurl result number, so the two ranges share one
    // field. 7 is cannot-connect and 3 is a malformed address, as the comments beside the cases
    // say.
    const Case cases[] = {
        {"http://127.0.0.1:1/text", 7},                                   // nothing listens: cannot connect
        {"http://", 3},                                                   // malformed address
        {"file:///C:/windows/win.ini", CHttp::kCodeUnsupportedProtocol},  // not HTTP: refused
        {"ftp://127.0.0.1/x", CHttp::kCodeUnsupportedProtocol},
        {ServerUrl("/redirect-loop"), CHttp::kCodeTooManyRedirects},
        // A redirect must not lead the client to a local file.
        {ServerUrl("/redirect?to=file:///C:/windows/win.ini"), CHttp::kCodeUnsupportedProtocol},
    };
    // Each case must fail, name the expected number and leave the answer empty, with no partial
    // body.
    for (const Case& c : cases) {
        std::string answer;
        unsigned code = 0;
        EXPECT_FALSE(CHttp::GetInstance().HttpGet(c.url, answer, code, kNoHeader, kTimeoutMs, kNoReferer))
            << c.url;
        EXPECT_EQ(code, c.code) << c.url;
        EXPECT_EQ(answer, "") << c.url;
    }
}

TEST(HttpGet, FollowsRedirects) {
    REQUIRE_TEST_SERVER();
    std::string answer;
    unsigned code = 99;
    // Two hops: /redirect goes to /redirect?to=/text, which goes to /text. The inner query is
    // percent-encoded so the outer to= value carries it whole.
    EXPECT_TRUE(CHttp::GetInstance().HttpGet(ServerUrl("/redirect?to=/redirect%3Fto%3D/text"), answer, code,
                                             kNoHeader, kTimeoutMs, kNoReferer));
    EXPECT_EQ(answer, "hello from the test server");
    EXPECT_EQ(code, 0u);
}

TEST(HttpGet, SendsTheHeaderLineAndRefererOnlyWhenGiven) {
    REQUIRE_TEST_SERVER();
    std::string answer;
    unsigned code = 0;
    ASSERT_TRUE(CHttp::GetInstance().HttpGet(ServerUrl("/echo"), answer, code, "X-Token: abc 123", kTimeoutMs,
                                             "http://referer.example/page"));
    // /echo answers with the request line and then one header per line. rfind(x, 0) checks for a
    // prefix only.
    EXPECT_EQ(answer.rfind("GET /echo\n", 0), 0u) << answer;
    EXPECT_NE(answer.find("\nX-Token: abc 123\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("\nReferer: http://referer.example/page\n"), std::string::npos) << answer;

    // The same answer string is reused, and the absence checks only hold because HttpGet replaces
    // it rather than appending.
    ASSERT_TRUE(
        CHttp::GetInstance().HttpGet(ServerUrl("/echo"), answer, code, kNoHeader, kTimeoutMs, kNoReferer));
    EXPECT_EQ(answer.find("X-Token"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("Referer"), std::string::npos) << answer;
}

TEST(HttpGet, LineBreaksCannotAddHeaderLines) {
    REQUIRE_TEST_SERVER();
    std::string answer;
    unsigned code = 0;
    // Both the header and the referer carry CR LF followed by a second header line.
    ASSERT_TRUE(CHttp::GetInstance().HttpGet(ServerUrl("/echo"), answer, code,
                                             "X-Token: abc\r\nX-Injected: 1", kTimeoutMs,
                                             "http://ref.example/\r\nX-Also-Injected: 2"));
    // The text before each line break still goes out, while everything after it is dropped: the
    // word "Injected" reaches the server nowhere.
    EXPECT_NE(answer.find("\nX-Token: abc\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("\nReferer: http://ref.example/\n"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("Injected"), std::string::npos) << answer;
}

TEST(HttpGet, MalformedAddressesFailCleanly) {
    REQUIRE_TEST_SERVER();
    // The NUL case has an explicit length of 20, so the zero byte is part of the address. Port
    // 99999 is above the 65535 a port can hold.
    const std::string urls[] = {
        "",
        "not a url",
        ServerUrl("/echo\r\nX-Injected: 1"),
        ServerUrl("/te xt"),
        std::string("http://127.0.0.1\0/x", 20),
        "http://[::1",
        "http://127.0.0.1:99999/",
    };
    for (const std::string& url : urls) {
        std::string answer;
        unsigned code = 0;
        EXPECT_FALSE(CHttp::GetInstance().HttpGet(url, answer, code, kNoHeader, kTimeoutMs, kNoReferer))
            << url;
        EXPECT_NE(code, 0u) << url;
        EXPECT_EQ(answer, "") << url;
    }
    // A very long address is sent whole (the server answers it with 404 for an unknown route).
    std::string answer;
    unsigned code = 0;
    // 60000 characters of path. The 404 proves the request reached the server's routing rather
    // than failing in the client.
    EXPECT_FALSE(CHttp::GetInstance().HttpGet(ServerUrl("/" + std::string(60000, 'a')), answer, code,
                                              kNoHeader, kTimeoutMs, kNoReferer));
    EXPECT_EQ(code, 404u);
}

// The expected "abc" means HttpGet's answer is cut at the first zero byte. Bodies with zero bytes
// go through DownloadFile, and the thread test checks those byte for byte (pattern byte 0 is a
// zero).
TEST(HttpGet, AnswerStopsAtAZeroByte) {
    REQUIRE_TEST_SERVER();
    std::string answer;
    unsigned code = 0;
    ASSERT_TRUE(
        CHttp::GetInstance().HttpGet(ServerUrl("/zero"), answer, code, kNoHeader, kTimeoutMs, kNoReferer));
    EXPECT_EQ(answer, "abc");
}

TEST(HttpGet, StalledAnswerEndsWithATimeOut) {
    REQUIRE_TEST_SERVER();
    std::string answer;
    unsigned code = 0;
    // A 2000 ms time-out against a route that stalls 20 s. Between 1500 and 8000 ms elapsed proves
    // the given time-out was applied, with room for scheduling slack.
    const uint64_t start = http_test::NowMs();
    EXPECT_FALSE(CHttp::GetInstance().HttpGet(ServerUrl("/stall?seconds=20"), answer, code, kNoHeader, 2000,
                                              kNoReferer));
    const uint64_t elapsed = http_test::NowMs() - start;
    EXPECT_EQ(code, CHttp::kCodeTimedOut);
    EXPECT_EQ(answer, "");
    EXPECT_GE(elapsed, 1500u);
    EXPECT_LT(elapsed, 8000u);
}

// Even indexes download, odd ones fetch text. results starts at -1, so a thread that never stored
// its bool fails the check for 1.
TEST(HttpGet, TransfersRunOnSeveralThreadsAtOnce) {
    REQUIRE_TEST_SERVER();
    // Half the threads download 2 MB into files of their own so that the transfers overlap; the
    // other half fetch a short text meanwhile.
    constexpr int kThreads = 6;
    constexpr size_t kFileSize = 2000000;
    std::vector<std::string> answers(kThreads);
    std::vector<int> results(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // Each thread writes only its own slot of vectors sized before any thread starts, so no
        // lock is needed. The joins below come before any slot is read.
        threads.emplace_back([i, &answers, &results] {
            unsigned code = 0;
            if (i % 2) {
                results[i] = CHttp::GetInstance().HttpGet(ServerUrl("/text"), answers[i], code, kNoHeader,
                                                          kTimeoutMs, kNoReferer);
            } else {
                // Each thread has its own file. It is deleted before the download so an old one
                // cannot pass the check, and deleted again after reading.
                const std::string path = "thread-" + std::to_string(i) + ".bin";
                DeleteFileA(path.c_str());
                results[i] = CHttp::GetInstance().DownloadFile(
                    ServerUrl("/file/" + std::to_string(kFileSize)), path, code, kNoHeader, kTimeoutMs, 0);
                answers[i] = http_test::ReadFileBytes(path);
                DeleteFileA(path.c_str());
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Byte i is i % 251, so for example byte 251 is 0 again and byte 300 is 49.
    const std::string expectedFile = http_test::PatternBytes(0, kFileSize);
    for (int i = 0; i < kThreads; ++i) {
        EXPECT_EQ(results[i], 1) << i;
        if (i % 2) {
            EXPECT_EQ(answers[i], "hello from the test server");
        } else {
            EXPECT_EQ(answers[i].size(), kFileSize) << i;
            // EXPECT_TRUE on == rather than EXPECT_EQ, so a failure does not print two 2 MB
            // strings.
            EXPECT_TRUE(answers[i] == expectedFile) << i;
        }
    }
}

// "a=1&b=%7B%7D" is 12 bytes, hence Content-Length: 12. The echo ends with a line break and the
// body, hence the last 13 characters.
TEST(HttpPost, SendsTheBodyWithTheFormContentType) {
    REQUIRE_TEST_SERVER();
    std::string answer;
    unsigned code = 0;
    ASSERT_TRUE(CHttp::GetInstance().HttpPost(ServerUrl("/echo"), answer, "a=1&b=%7B%7D", code, kNoHeader,
                                              kTimeoutMs));
    // Unlike HttpGet, HttpPost puts the HTTP status into code on success.
    EXPECT_EQ(code, 200u);
    EXPECT_EQ(answer.rfind("POST /echo\n", 0), 0u) << answer;
    EXPECT_NE(answer.find("\nContent-Type: application/x-www-form-urlencoded\n"), std::string::npos)
        << answer;
    EXPECT_NE(answer.find("\nContent-Length: 12\n"), std::string::npos) << answer;
    EXPECT_EQ(answer.substr(answer.size() - 13), "\na=1&b=%7B%7D");
}

TEST(HttpPost, EmptyBodyGoesOutAsLengthZero) {
    REQUIRE_TEST_SERVER();
    std::string answer;
    unsigned code = 0;
    ASSERT_TRUE(CHttp::GetInstance().HttpPost(ServerUrl("/echo"), answer, "", code, kNoHeader, kTimeoutMs));
    EXPECT_EQ(answer.rfind("POST /echo\n", 0), 0u) << answer;
    EXPECT_NE(answer.find("\nContent-Length: 0\n"), std::string::npos) << answer;
}

// Only 200 succeeds, yet the answer is kept for every status, whereas HttpGet clears it.
// "\nbody-text" is the 10 characters compared.
TEST(HttpPost, OnlyStatus200SucceedsAndTheAnswerIsKeptEitherWay) {
    REQUIRE_TEST_SERVER();
    struct Case {
        unsigned status;
        bool success;
    };
    for (const Case c :
         {Case{200, true}, Case{206, false}, Case{201, false}, Case{404, false}, Case{500, false}}) {
        std::string answer;
        unsigned code = 0;
        // The status query makes /echo answer with that status while still echoing the request.
        const std::string url = ServerUrl("/echo?status=" + std::to_string(c.status));
        EXPECT_EQ(CHttp::GetInstance().HttpPost(url, answer, "body-text", code, kNoHeader, kTimeoutMs),
                  c.success)
            << c.status;
        EXPECT_EQ(code, c.status);
        EXPECT_EQ(answer.substr(answer.size() - 10), "\nbody-text") << c.status;
    }
}

TEST(HttpPost, TransferFailureGivesTheLibcurlNumber) {
    REQUIRE_TEST_SERVER();
    std::string answer;
    unsigned code = 0;
    // Port 1: nothing listens there, so the code is 7 and the answer empty, as for GET.
    EXPECT_FALSE(
        CHttp::GetInstance().HttpPost("http://127.0.0.1:1/echo", answer, "x", code, kNoHeader, kTimeoutMs));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(answer, "");

    // The POST time-out is only bounded above here, because a quick failure would show up as a
    // wrong code.
    const uint64_t start = http_test::NowMs();
    EXPECT_FALSE(
        CHttp::GetInstance().HttpPost(ServerUrl("/stall?seconds=20"), answer, "x", code, kNoHeader, 2000));
    EXPECT_EQ(code, CHttp::kCodeTimedOut);
    EXPECT_LT(http_test::NowMs() - start, 8000u);
}

}  // namespace
