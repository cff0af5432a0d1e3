// CInboundCommands: what the parent client and the shell console send to the running phone window
// as WM_COPYDATA: console commands, rights, microphone text and relaunch objects (the data kinds of
// interfaces/parent_messages.h). Each is handled on a thread of its own with the text of its own
// message; what changes the window is carried to the window thread as a posted task.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

#include "common/launch_params.h"

class CScreenDlg;

namespace inbound {

// Blocks larger than this are no command of any sender; they are dropped unread.
constexpr size_t kMaxCopyDataBytes = 8u * 1024 * 1024;
// The pause of a relaunch between stopping the old video and starting the new one.
constexpr unsigned kRelaunchDelayMs = 2000;

// The received text: the block's bytes up to the first zero byte.
std::string ReceivedText(const void* data, size_t size);

// The rights present in the text ("nRootUser", "nShakeUser", "nScanQRUser", "nOcrUser", numbers,
// names matched without regard to case) copied into `params`; absent or non-number members keep
// their values. False (nothing changed) when the text is no JSON object.
bool ApplyRights(const std::string& text, LaunchParams& params);

// How long a relaunch waits for the window to take its first step (stopping the old video); a
// window that did not take it by then keeps its video, and the relaunch is dropped.
constexpr unsigned kRelaunchStepWaitMs = 10000;

// For tests: the relaunch pause (default kRelaunchDelayMs), for every window.
void SetRelaunchDelayMs(unsigned ms);
// For tests: the wait for the first window step (default kRelaunchStepWaitMs).
void SetRelaunchStepWaitMs(unsigned ms);

}  // namespace inbound

class CInboundCommands {
public:
    // `screen` is borrowed: the window that owns this object.
    explicit CInboundCommands(CScreenDlg& screen);
    CInboundCommands(const CInboundCommands&) = delete;
    CInboundCommands& operator=(const CInboundCommands&) = delete;

    // WM_COPYDATA (and the toolkit's menu command, which this window never sends itself). True
    // when the message was one of these; `result` is then 0.
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // True while a relaunch of this window runs.
    bool RelaunchRunning() const { return relaunch_->running.load(); }

private:
    // What a relaunch thread shares with the window; the thread keeps it alive, so a window that
    // goes while a relaunch waits leaves the thread nothing to touch but this.
    struct RelaunchState {
        std::atomic<bool> running{false};  // the relaunch guard
    };

    // Applies a fresh launch object to the running window (on the calling thread, which it blocks
    // for the pause). Dropped while another relaunch of this window runs or when the object is
    // refused. Only `state` and the window handle are used on the calling thread; the window
    // object itself only in the steps posted to it, which run while the window exists.
    static void Relaunch(const std::shared_ptr<RelaunchState>& state, HWND window, CScreenDlg* screen,
                         const std::string& text);

    CScreenDlg& screen_;  // borrowed
    std::shared_ptr<RelaunchState> relaunch_;
};
