// Helper processes started by the tests of this executable.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/file_io.h"
#include "common/log_thread.h"
#include "common/main_log.h"
#include "common/thread.h"

std::string ReplacedContent(int which);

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

// Replaces `path` with the two contents of ReplacedContent in turn until it is killed; raises the
// named event `ready` after the first replacement.
int ReplaceUntilKilled(const char* path, const char* ready) {
    const std::string contents[2] = {ReplacedContent(0), ReplacedContent(1)};
    HANDLE event = OpenEventA(EVENT_MODIFY_STATE, FALSE, ready);
    for (unsigned round = 0;; ++round) {
        if (!ReplaceFileContent(path, contents[round % 2])) return 2;
        if (round == 0 && event) SetEvent(event);
    }
}

}  // namespace

// Two large contents of different lengths, each with its own first and last bytes, so that a
// mixed or cut file is told from both.
std::string ReplacedContent(int which) {
    std::string content = which == 0 ? std::string(3u << 20, 'a') : std::string(5u << 20, 'b');
    content.front() = which == 0 ? '<' : '[';
    content.back() = which == 0 ? '>' : ']';
    return content;
}

int RunChildMode(int argc, char** argv) {
    const std::string mode = argv[2];
    if (mode == "terminate-thread") return TerminateStuckThread();
    if (mode == "log-burst" && argc >= 5) return LogBurstAndExit(argv[3], atoi(argv[4]));
    if (mode == "replace-loop" && argc >= 5) return ReplaceUntilKilled(argv[3], argv[4]);
    return 100;
}
