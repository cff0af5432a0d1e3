#include "video/video_start_thread.h"

#include <winsock2.h>

#include <atomic>

#include "common/main_log.h"
#include "common/window_post.h"
#include "common/program_dir.h"
#include "interfaces/player_api.h"
#include "video/report_error.h"
#include "video/video_surface.h"

namespace {

constexpr uint32_t kPeriodMs = 1000;

void PLAYER_CALL OnPlayerError(int code, int kind) {
    ReportError(code, kind);
}

// Whether the player's lines are wanted: decided at each start by the log marker. The player
// keeps a callback once it has one (it is never handed a null function), so a start without the
// marker lowers this instead.
std::atomic<bool> g_takePlayerLines{false};

void PLAYER_CALL OnPlayerLog(const char* text) {
    if (!g_takePlayerLines.load()) return;
    if (CMainLog* log = CMainLog::Get()) log->Write("ffmpeg:%s", text != nullptr ? text : "");
}

bool LogMarkerExists() {
    const DWORD attributes = GetFileAttributesA((ProgramDir() + "Log\\config.txt").c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

bool CStartVedioThread::Start(std::shared_ptr<StartVideoLink> link, HWND child, const std::string& host,
                              const std::string& firstMsg) {
    CStartVedioThread* self = new CStartVedioThread(std::move(link), child, host, firstMsg);
    self->thread_ = base::CThread::NewThread(*self, true, kPeriodMs, false);
    if (!self->thread_) {
        delete self;
        return false;
    }
    // Woken before it runs: once resumed, the object may end and delete itself at any moment.
    self->thread_->Notify();
    self->thread_->Resume();
    return true;
}

CStartVedioThread::CStartVedioThread(std::shared_ptr<StartVideoLink> link, HWND child,
                                     const std::string& host, const std::string& firstMsg)
    : link_(std::move(link)), child_(child), host_(host), firstMsg_(firstMsg) {}

int CStartVedioThread::OnThreadEvent() {
    OpenStream();
    return -1;
}

int CStartVedioThread::OnThreadTimeout() {
    OpenStream();
    return -1;
}

void CStartVedioThread::OpenStream() {
    if (ran_) return;
    ran_ = true;
    CMainLog* log = CMainLog::Get();
    if (log) log->Write("startvedio %s,firstmsg %s", host_.c_str(), firstMsg_.c_str());
    player_set_error_callback(&OnPlayerError);
    // The player's own lines are taken only while the log marker exists; without it the player is
    // not called at all.
    const bool takeLines = LogMarkerExists();
    g_takePlayerLines.store(takeLines);
    if (takeLines) player_set_log_callback(&OnPlayerLog);

    int socket = 0;
    player_handle player = player_open_tcp(host_.c_str(), child_, &socket, firstMsg_.c_str());

    std::lock_guard<std::mutex> guard(link_->lock);
    CVedioUI* surface = link_->surface;
    if (player == nullptr) {
        if (socket != 0) closesocket(static_cast<SOCKET>(socket));
        if (surface) surface->playerSocket_ = 0;
        if (log) log->Write("startvedio fail");
        return;
    }
    if (surface == nullptr) {
        // The surface went away while the stream was being opened: nobody would ever close it.
        player_close(player);
        return;
    }
    surface->player_ = player;
    surface->playerSocket_ = socket;
    surface->host_ptr_->OnVideoOpened();
    surface->ApplyPlayerRect();
    player_play(player);
    opened_ = true;
    if (log) log->Write("startvedio success");
}

int CStartVedioThread::OnThreadEnd() {
    {
        std::lock_guard<std::mutex> guard(link_->lock);
        link_->running = false;
        if (ran_ && link_->surface != nullptr) {
            // Handed over as a task of this process: the same message from another program
            // cannot make the surface report a failed start.
            const HWND child = child_;
            const bool opened = opened_;
            PostWindowTask(child, [child, opened] {
                if (CVedioUI* surface = CVedioUI::FromChildWindow(child)) surface->OnStartFinished(opened);
            });
        }
    }
    // On its own thread the CThread skips waiting for itself; nothing of this object is used
    // after this line.
    delete this;
    return 0;
}
