#include "screen/inbound_commands.h"

#include <utility>

#include "common/handle.h"
#include "common/json.h"
#include "common/main_log.h"
#include "common/thread_start.h"
#include "common/window_post.h"
#include "interfaces/parent_messages.h"
#include "screen/input_routing.h"
#include "screen/library_links.h"
#include "screen/screen_dlg.h"
#include "ui/popup_menu.h"
#include "video/media_link.h"
#include "video/surface_status.h"

namespace {

std::atomic<unsigned> g_relaunchDelayMs{inbound::kRelaunchDelayMs};
std::atomic<unsigned> g_relaunchStepWaitMs{inbound::kRelaunchStepWaitMs};

CMainLog* Log() {
    return CMainLog::Get();
}

// One-shot handler thread; it owns its copy of the text and is not waited for.
void RunDetached(std::function<void()> work) {
    if (!StartDetachedThread(std::move(work))) {
        if (CMainLog* log = Log()) log->Write("inbound command thread not started");
    }
}

// Carries a step to the window thread; false when the window is gone. The step runs only while
// the window exists, so it may use the window object.
bool PostToWindow(HWND window, std::function<void()> step) {
    return PostWindowTask(window, std::move(step));
}

// The first window step of a relaunch and what it decided. The relaunch thread waits for it a
// bounded time; a step that the window had not begun by then is given up and never runs later,
// so a relaunch either goes through or leaves the window as it was.
struct RelaunchStep {
    enum State { kQueued, kRunning, kAbandoned };
    CHandle done{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<int> state{kQueued};
    std::atomic<bool> proceed{false};

    // Window thread: true when the step may run (the relaunch thread still waits for it).
    bool Begin() {
        int expected = kQueued;
        return state.compare_exchange_strong(expected, kRunning);
    }
    // Relaunch thread, after its wait ran out: true when the step had not begun and now never will.
    bool Abandon() {
        int expected = kQueued;
        return state.compare_exchange_strong(expected, kAbandoned);
    }
};

// True when the step ran and decided to go on; false when the window did not take it in time
// (or is gone), or the running video goes on.
bool AwaitFirstStep(RelaunchStep& step) {
    if (WaitForSingleObject(step.done.Get(), g_relaunchStepWaitMs.load()) != WAIT_OBJECT_0) {
        if (step.Abandon()) return false;
        // The window began the step just now: it finishes it (stopping the video and the idle
        // watch is bounded), and the relaunch goes on from there.
        WaitForSingleObject(step.done.Get(), INFINITE);
    }
    return step.proceed.load();
}

// Steps on the window thread after the pause: the new launch takes over and starts.
void FinishRelaunch(CScreenDlg& screen, const std::string& text, const LaunchParams& fresh) {
    screen.SetLaunchText(text);
    screen.SetParams(fresh, true);
    if (CMainLog* log = Log()) log->WriteText(text);
    screen.UpdateTitle();
    // A restart the window asked for keeps its recording bar as it is.
    screen.ShowModeLayout(screen.RestartPending());
    screen.SetRestartPending(false);
    screen.StartVideoOrPreview();
}

}  // namespace

namespace inbound {

std::string ReceivedText(const void* data, size_t size) {
    if (data == nullptr || size == 0) return std::string();
    const char* bytes = static_cast<const char*>(data);
    size_t length = 0;
    while (length < size && bytes[length] != 0) ++length;
    return std::string(bytes, length);
}

bool ApplyRights(const std::string& text, LaunchParams& params) {
    // The object at the start counts and what follows it is ignored, as for launch objects.
    const JsonPtr root = ParseJsonStart(text.c_str());
    if (!cJSON_IsObject(root.get())) return false;
    const std::pair<const char*, int LaunchParams::*> rights[] = {
        {"nRootUser", &LaunchParams::nRootUser},
        {"nShakeUser", &LaunchParams::nShakeUser},
        {"nScanQRUser", &LaunchParams::nScanQRUser},
        {"nOcrUser", &LaunchParams::nOcrUser},
    };
    for (const auto& right : rights) {
        const cJSON* item = cJSON_GetObjectItem(root.get(), right.first);
        if (cJSON_IsNumber(item)) params.*(right.second) = JsonNumberToInt(item->valuedouble);
    }
    return true;
}

void SetRelaunchDelayMs(unsigned ms) {
    g_relaunchDelayMs = ms;
}

void SetRelaunchStepWaitMs(unsigned ms) {
    g_relaunchStepWaitMs = ms;
}

}  // namespace inbound

CInboundCommands::CInboundCommands(CScreenDlg& screen)
    : screen_(screen), relaunch_(std::make_shared<RelaunchState>()) {}

void CInboundCommands::Relaunch(const std::shared_ptr<RelaunchState>& state, HWND window, CScreenDlg* screen,
                                const std::string& text) {
    if (state->running.exchange(true)) return;
    LaunchParams fresh;
    if (!ParseLaunchParams(text, fresh)) {
        if (CMainLog* log = Log()) log->Write("relaunch refused");
        state->running = false;
        return;
    }
    auto step = std::make_shared<RelaunchStep>();
    const bool posted = PostToWindow(window, [screen, step, fresh] {
        if (!step->Begin()) return;  // the relaunch gave up waiting: the window stays as it is
        const LaunchParams current = screen->Params();
        if (fresh.nOrderID == current.nOrderID && screen->SurfaceStatusNow() == Live &&
            fresh.nPngMode == current.nPngMode) {
            SetEvent(step->done.Get());  // the running video goes on
            return;
        }
        screen->StopIdleWatch();
        screen->StopVideo(Live);
        step->proceed = true;
        SetEvent(step->done.Get());
    });
    // The window may go away before it runs the step; then nothing more is done.
    if (!posted || !AwaitFirstStep(*step)) {
        if (posted && step->state.load() == RelaunchStep::kAbandoned) {
            if (CMainLog* log = Log()) log->Write("relaunch given up: the window did not answer");
        }
        state->running = false;
        return;
    }
    Sleep(g_relaunchDelayMs.load());
    const bool finished = PostToWindow(window, [screen, state, text, fresh] {
        FinishRelaunch(*screen, text, fresh);
        state->running = false;
    });
    if (!finished) state->running = false;
}

bool CInboundCommands::HandleMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    result = 0;
    if (message == ui::kMenuCommandMessage) {
        // Nothing to do on this window. Its lParam is not freed: this window opens no menu, so
        // the message comes from outside and lParam is no text of this process.
        return true;
    }
    if (message != WM_COPYDATA) return false;
    const COPYDATASTRUCT* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (block == nullptr) return true;
    if (block->cbData > inbound::kMaxCopyDataBytes) {
        if (CMainLog* log = CMainLog::Get()) {
            log->Write("WM_COPYDATA %lu of %lu bytes dropped", static_cast<unsigned long>(block->dwData),
                       static_cast<unsigned long>(block->cbData));
        }
        return true;
    }
    std::string text = inbound::ReceivedText(block->lpData, block->cbData);
    const HWND window = screen_.GetHWND();
    CScreenDlg* screen = &screen_;
    switch (block->dwData) {
        case parent_messages::kDataShellCommand:
            RunDetached([text]() { RunConsoleCommand(text); });
            break;
        case parent_messages::kDataRightsUpdate:
            RunDetached([text, window, screen]() {
                LaunchParams probe;
                if (!inbound::ApplyRights(text, probe)) return;  // not JSON: nothing changes
                PostToWindow(window, [text, screen] {
                    screen->EditParams([&](LaunchParams& p) { inbound::ApplyRights(text, p); });
                });
            });
            break;
        case parent_messages::kDataMicrophoneText:
            // While the group sync runs the phone's microphone is not fed from this window.
            if (screen_.Params().nShowMult != kSyncRunning) {
                RunDetached([text]() { CMediaLink::GetInstance().SetMicInput(text); });
            }
            break;
        default:
            RunDetached(
                [state = relaunch_, window, screen, text]() { Relaunch(state, window, screen, text); });
            break;
    }
    return true;
}
