// What the parent client and the shell console send to the running screen window as WM_COPYDATA:
// console commands, rights, microphone text and relaunch objects (the data kinds of
// interfaces/parent_messages.h). Each is handled on a thread of its own with the text of its own message;
// what changes the window is carried to the window thread with CScreenDlg::PostTask.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "app/launch_params.h"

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

// Runs a console command (on the handler's own thread). Set by whoever owns the shell command
// handling; without one, console commands are logged and dropped.
using ShellCommandHandler = std::function<void(const std::string& text)>;
void SetShellCommandHandler(ShellCommandHandler handler);

// For tests: the relaunch pause (default kRelaunchDelayMs).
void SetRelaunchDelayMs(unsigned ms);
// True while a relaunch runs.
bool RelaunchRunning();

// Applies a fresh launch object to the running window (on the calling thread, which it blocks
// for the pause). Dropped while another relaunch runs or when the object is refused.
void Relaunch(const std::string& text);

}  // namespace inbound
