// The program's shutdown while script workers wait in downloads: the quit signal, the HTTP client's
// shutdown and the deletion of the workers still listed, in the order of the program's shutdown.
// The workers end because their transfers were stopped (well before the transfers' own time-out),
// report nothing to the window that went, leave nothing in temp\ and nothing posted. The HTTP
// client stays closed for the whole process afterwards, so the case runs in a child process of
// this test program (the DISABLED_ test, run alone).
#include <windows.h>

#include <string>

#include "common/quit_signal.h"
#include "common/window_post.h"
#include "http_test_support.h"
#include "process_support.h"
#include "report_window.h"
#include "scripts/http.h"
#include "scripts/install_threads.h"
#include "scripts/script_manager.h"
#include "scripts/script_messages.h"
#include "scripts/service_config.h"
#include "update_check_support.h"
#include "worker_test_support.h"

namespace {

constexpr unsigned kTransferTimeoutMs = 30000;

}  // namespace

TEST(WorkerShutdown, InAChildProcess) {
    REQUIRE_TEST_SERVER();
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    spine_test::Process child;
    ASSERT_TRUE(child.Start(self, "--gtest_also_run_disabled_tests "
                                  "--gtest_filter=WorkerShutdownChild.DISABLED_WorkersWaitingInDownloadsEndWithTheProgram"));
    EXPECT_EQ(0u, child.WaitExit(120000));
}

TEST(WorkerShutdownChild, DISABLED_WorkersWaitingInDownloadsEndWithTheProgram) {
    QuitSignal::Create();
    ServiceSettings settings;
    settings.requestTimeoutMs = kTransferTimeoutMs;
    UseServiceSettings(settings);
    const std::string programDir = update_test::FreshFolder("shutdown-child");
    update_test::WriteScriptList(programDir, {{"local", "U-L", 1, -1, "1.0"}});
    CScriptManager store(programDir, programDir + "user\\");

    thread_test::ReportWindow window;
    constexpr int kWorkers = 4;
    for (int i = 0; i < kWorkers; ++i) {
        CImportQRScripThread::Request request;
        // Headers, then nothing for 60 s: each worker waits in its download.
        request.downloadUrl = http_test::ServerUrl("/stall?seconds=60");
        request.scriptId = std::to_string(500 + i);
        request.version = "1.0";
        request.scriptName = "stalled";
        ASSERT_TRUE(CImportQRScripThread::Start(window.hwnd(), request, store));
    }
    ASSERT_TRUE(thread_test::PumpUntil([] { return CHttp::GetInstance().RunningTransfers() == kWorkers; }, 30000));

    // The program's shutdown: the controller's close raises the quit signal and its window goes;
    // then the transfers stop and the controller's deletion deletes the workers still listed.
    const ULONGLONG start = GetTickCount64();
    QuitSignal::Raise();
    window.Destroy();
    EXPECT_TRUE(CHttp::Shutdown(3000));
    EXPECT_EQ(static_cast<size_t>(kWorkers), DeleteLiveScriptThreads());
    const ULONGLONG took = GetTickCount64() - start;
    EXPECT_LT(took, kTransferTimeoutMs / 2) << "the workers ended by their own time-out, not by the shutdown";

    EXPECT_EQ(0u, LiveScriptThreadCount());
    EXPECT_EQ(0u, OutstandingPosts());
    EXPECT_EQ(0u, FreeOrphanedPosts());
    EXPECT_TRUE(CImportQRScripThread::Start(nullptr, CImportQRScripThread::Request(), store) == false)
        << "a worker started after the quit signal";
    for (int i = 0; i < kWorkers; ++i)
        EXPECT_FALSE(update_test::FileExists(programDir + "temp\\" + std::to_string(500 + i) + ".kzsp")) << i;
    EXPECT_EQ(1u, store.GetScriptList().size());
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, script_messages::kQrImportDone, script_messages::kQrImportDone, PM_REMOVE));
}
