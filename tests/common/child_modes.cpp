// Helper processes started by the tests of this executable.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/log_thread.h"
#include "common/main_log.h"
#include "common/thread.h"

namespace {

// A handler whose wake callback never returns in time.
class StuckHandler : public base::IThreadEvent {
public:
    int OnThreadStart() override { return 0; }
    int OnThreadEnd() override { return 0; }
    int OnThreadEvent() override {
        Sleep(60000);
        return 0;
    }
    int OnThreadTimeout() override { return 0; }
};

// Asks a stuck thread to stop and destroys it with the short stop wait; the process's exit code is
// the thread's.
int TerminateStuckThread() {
    StuckHandler handler;
    std::unique_ptr<base::CThread> thread = base::CThread::NewThread(handler, false, 1000, true);
    if (!thread) return 1;
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), thread->ThreadHandle(), GetCurrentProcess(), &copy, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    thread->Notify();
    Sleep(50);
    thread->RequestStop();
    thread.reset();
    DWORD code = 0;
    GetExitCodeThread(copy, &code);
    CloseHandle(copy);
    return static_cast<int>(code);
}

// Queues many lines through the process's writer and returns at once: the static writer's final
// drain must still put all of them into the file.
int LogBurstAndExit(const char* programDir, int lines) {
    CDefaultLogger logger("burst", std::string(programDir) + "\\", CLogThread::Instance());
    for (int i = 0; i < lines; ++i) logger.Write("line %d", i);
    printf("%s\n", logger.FilePath().c_str());
    return 0;
}

}  // namespace

int RunChildMode(int argc, char** argv) {
    const std::string mode = argv[2];
    if (mode == "terminate-thread") return TerminateStuckThread();
    if (mode == "log-burst" && argc >= 5) return LogBurstAndExit(argv[3], atoi(argv[4]));
    return 100;
}
