// CHttp::Shutdown: running transfers are stopped and waited for, libcurl's clean-up runs only once
// none runs, and later transfers are refused. Shutdown closes the client for the whole process,
// so its cases run in a child process of this test program (the DISABLED_ tests, run alone).
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "http_test_support.h"
#include "scripts/http.h"

using http_test::NowMs;
using http_test::ServerUrl;

namespace {

bool WaitUntil(const std::function<bool()>& condition, unsigned ms) {
    const uint64_t end = NowMs() + ms;
    while (!condition()) {
        if (NowMs() > end) return false;
        Sleep(10);
    }
    return true;
}

// Runs this test program with only `test` and returns its exit code (or a note of the failure).
DWORD RunChild(const std::string& test) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string line = std::string("\"") + self +
                       "\" --gtest_also_run_disabled_tests --gtest_filter=HttpShutdownChild." + test;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 0xFFFFFFF0;
    DWORD code = 0xFFFFFFF1;
    if (WaitForSingleObject(process.hProcess, 90000) == WAIT_OBJECT_0) {
        GetExitCodeProcess(process.hProcess, &code);
    } else {
        TerminateProcess(process.hProcess, 0xFFFFFFF2);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// Takes the first piece of a body and then holds the transfer until released.
class HoldingReceiver : public IHttpInvoke {
public:
    HoldingReceiver()
        : entered_(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
          release_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~HoldingReceiver() override {
        CloseHandle(entered_);
        CloseHandle(release_);
    }
    size_t OnData(const char*, size_t size, size_t count) override {
        SetEvent(entered_);
        WaitForSingleObject(release_, INFINITE);
        return size * count;
    }
    bool WaitEntered(DWORD ms) const { return WaitForSingleObject(entered_, ms) == WAIT_OBJECT_0; }
    void Release() const { SetEvent(release_); }

private:
    HANDLE entered_, release_;
};

}  // namespace

TEST(HttpShutdown, CasesInChildProcesses) {
    REQUIRE_TEST_SERVER();
    for (const char* test :
         {"DISABLED_StopsRunningTransfersThenCleansUp", "DISABLED_WaitsForATransferThatCannotStop",
          "DISABLED_UnusedClientNeedsNothing"}) {
        EXPECT_EQ(RunChild(test), 0u) << test;
    }
}

TEST(HttpShutdownChild, DISABLED_StopsRunningTransfersThenCleansUp) {
    CHttp& http = CHttp::GetInstance();
    bool ok = true;
    unsigned code = 0;
    std::thread transfer([&] {
        std::string answer;
        // No time limit: only Shutdown ends it before the server's 60 s.
        ok = http.HttpGet(ServerUrl("/stall?seconds=60"), answer, code, std::string(), 0, std::string());
    });
    ASSERT_TRUE(WaitUntil([&] { return http.RunningTransfers() == 1; }, 5000));
    Sleep(300);  // well inside the transfer
    const uint64_t start = NowMs();
    EXPECT_TRUE(CHttp::Shutdown(20000));
    EXPECT_LT(NowMs() - start, 10000u);
    EXPECT_EQ(http.RunningTransfers(), 0);
    transfer.join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(code, CHttp::kCodeAbortedByShutdown);

    // Refused from now on, without touching libcurl.
    std::string answer;
    EXPECT_FALSE(http.HttpGet(ServerUrl("/text"), answer, code, std::string(), 2000, std::string()));
    EXPECT_EQ(code, CHttp::kCodeShutDown);
    EXPECT_FALSE(http.HttpPost(ServerUrl("/echo"), answer, "x", code, std::string(), 2000));
    EXPECT_EQ(code, CHttp::kCodeShutDown);
    EXPECT_TRUE(CHttp::Shutdown(0));  // done already
}

TEST(HttpShutdownChild, DISABLED_WaitsForATransferThatCannotStop) {
    CHttp& http = CHttp::GetInstance();
    HoldingReceiver receiver;
    bool ok = true;
    unsigned code = 0;
    std::thread transfer([&] {
        ok = http.Perform(ServerUrl("/file/8000000"), &receiver, code, std::string(), 0, 0, std::string());
    });
    ASSERT_TRUE(receiver.WaitEntered(10000));
    // The transfer sits in its receiver: no clean-up while it runs.
    EXPECT_FALSE(CHttp::Shutdown(500));
    EXPECT_EQ(http.RunningTransfers(), 1);
    receiver.Release();
    EXPECT_TRUE(CHttp::Shutdown(20000));
    transfer.join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(code, CHttp::kCodeAbortedByShutdown);
}

TEST(HttpShutdownChild, DISABLED_UnusedClientNeedsNothing) {
    EXPECT_TRUE(CHttp::Shutdown(0));
}
