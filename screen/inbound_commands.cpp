#include "screen/inbound_commands.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <utility>

#include "common/json.h"
#include "common/main_log.h"
#include "common/thread_start.h"
#include "interfaces/parent_messages.h"
#include "screen/input_routing.h"
#include "screen/screen_dlg.h"
#include "ui/popup_menu.h"
#include "video/media_link.h"
#include "video/vedio_ui.h"

namespace inbound {
namespace {

std::mutex g_shellLock;
ShellCommandHandler g_shellHandler;  // guarded by g_shellLock
std::atomic<unsigned> g_relaunchDelayMs{kRelaunchDelayMs};
// Set while a relaunch runs: a second one arriving meanwhile is dropped.
std::atomic<bool> g_relaunchGuard{false};

CMainLog* Log() {
    return CMainLog::Get();
}

bool PostToWindow(std::function<void(CScreenDlg&)> run) {
    return CScreenDlg::PostTask(std::move(run));
}

// One-shot handler thread; it owns its copy of the text and is not waited for.
void RunDetached(std::function<void()> work) {
    if (!StartDetachedThread(std::move(work))) {
        if (CMainLog* log = Log()) log->Write("inbound command thread not started");
    }
}

void RunShellCommand(const std::string& text) {
    ShellCommandHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_shellLock);
        handler = g_shellHandler;
    }
    if (handler) {
        handler(text);
    } else if (CMainLog* log = Log()) {
        log->Write("shell command dropped: no handler");
    }
}

void UpdateRights(const std::string& text) {
    LaunchParams probe;
    if (!ApplyRights(text, probe)) return;  // not JSON: nothing changes
    PostToWindow(
        [text](CScreenDlg& screen) { screen.EditParams([&](LaunchParams& p) { ApplyRights(text, p); }); });
}

// What the first window step of a relaunch decided.
struct RelaunchStep {
    CHandle done{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> proceed{false};
};

void ApplyModeLayout(CScreenDlg& screen, bool restartPending) {
    switch (screen.Params().nVideoMode) {
        case 0:
            screen.ShowNormalLayout();
            break;
        // A restart the window asked for keeps its recording bar as it is.
        case 1:
            if (!restartPending) screen.ShowRecordingLayout();
            break;
        case 2:
            screen.ShowPlaybackLayout();
            break;
        case 3:
            screen.ShowMacroLayout();
            break;
        default:
            break;
    }
}

// Steps on the window thread after the pause: the new launch takes over and starts.
void FinishRelaunch(CScreenDlg& screen, const std::string& text, const LaunchParams& fresh) {
    screen.SetLaunchText(text);
    screen.SetParams(fresh, true);
    if (CMainLog* log = Log()) log->WriteText(text);
    screen.UpdateTitle();
    const bool restartPending = screen.RestartPending();
    ApplyModeLayout(screen, restartPending);
    screen.SetRestartPending(false);
    screen.StartVideoOrPreview();
}

}  // namespace

std::string ReceivedText(const void* data, size_t size) {
    if (data == nullptr || size == 0) return std::string();
    const char* bytes = static_cast<const char*>(data);
    size_t length = 0;
    while (length < size && bytes[length] != 0) ++length;
    return std::string(bytes, length);
}

bool ApplyRights(const std::string& text, LaunchParams& params) {
    // The whole text must be the object: "{...}garbage" is not JSON and changes nothing.
    const JsonPtr root = ParseJson(text);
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

void SetShellCommandHandler(ShellCommandHandler handler) {
    std::lock_guard<std::mutex> guard(g_shellLock);
    g_shellHandler = std::move(handler);
}

void SetRelaunchDelayMs(unsigned ms) {
    g_relaunchDelayMs = ms;
}

bool RelaunchRunning() {
    return g_relaunchGuard.load();
}

void Relaunch(const std::string& text) {
    if (g_relaunchGuard.exchange(true)) return;
    LaunchParams fresh;
    if (!ParseLaunchParams(text, fresh)) {
        if (CMainLog* log = Log()) log->Write("relaunch refused");
        g_relaunchGuard = false;
        return;
    }
    auto step = std::make_shared<RelaunchStep>();
    const bool posted = PostToWindow([step, fresh](CScreenDlg& screen) {
        const LaunchParams current = screen.Params();
        if (fresh.nOrderID == current.nOrderID && screen.SurfaceStatusNow() == Live &&
            fresh.nPngMode == current.nPngMode) {
            SetEvent(step->done.Get());  // the running video goes on
            return;
        }
        screen.StopIdleWatch();
        screen.StopVideo(Live);
        step->proceed = true;
        SetEvent(step->done.Get());
    });
    // The window may go away before it runs the step; then nothing more is done.
    if (!posted || WaitForSingleObject(step->done.Get(), 10000) != WAIT_OBJECT_0 || !step->proceed) {
        g_relaunchGuard = false;
        return;
    }
    Sleep(g_relaunchDelayMs.load());
    const bool finished = PostToWindow([text, fresh](CScreenDlg& screen) {
        FinishRelaunch(screen, text, fresh);
        g_relaunchGuard = false;
    });
    if (!finished) g_relaunchGuard = false;
}

}  // namespace inbound

bool CScreenDlg::HandleInboundMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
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
    switch (block->dwData) {
        case parent_messages::kDataShellCommand:
            inbound::RunDetached([text]() { inbound::RunShellCommand(text); });
            break;
        case parent_messages::kDataRightsUpdate:
            inbound::RunDetached([text]() { inbound::UpdateRights(text); });
            break;
        case parent_messages::kDataMicrophoneText:
            // While the group sync runs the phone's microphone is not fed from this window.
            if (Params().nShowMult != kSyncRunning) {
                inbound::RunDetached([text]() { CMediaLink::GetInstance().SetMicInput(text); });
            }
            break;
        default:
            inbound::RunDetached([text]() { inbound::Relaunch(text); });
            break;
    }
    return true;
}
