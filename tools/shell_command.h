// The shell console's commands and their results. The console program sends each command as JSON
// (WM_COPYDATA 3000) to the screen window, which hands it to StartHandler; the command is
// completed with the window's launch values and carried out through the media library (shell,
// push, install, pull on the phone) and the object-storage library (uploads of local files).
// Results and progress go back to the console as plain texts (SendToConsole).
//
// One object per screen window, living as long as the process (command threads and library
// callbacks may still run after the window went; they see the context's flags and do nothing).
#pragma once

#include <mutex>
#include <string>

#include "tools/shell_context.h"
#include "tools/shell_ports.h"

// The next value of the process-wide "nTaskID" counter: 10000 first, then one more per call.
int NextShellTaskId();

// The part after the last '/'; without one, after the last '\'; without either, the whole path.
std::string FileNameOfPath(const std::string& path);

class CShellCommand : public IUploadStateSink {
public:
    // All borrowed; they must outlive this object.
    CShellCommand(IShellMediaPort& media, IShellObsPort& obs, CShellContext& context);

    CShellCommand(const CShellCommand&) = delete;
    CShellCommand& operator=(const CShellCommand&) = delete;

    // Runs HandleShellCommand on a new thread with a copy of `text`; does not wait for it.
    void StartHandler(const std::string& text);

    // One console command (ANSI JSON). Acts only while the video control exists; ignores texts
    // that are not JSON objects with a string "adbCmd".
    void HandleShellCommand(const std::string& text);
    // The object-storage library's upload callback.
    void OnUploadState(const std::string& text) override;
    // The media library's transfer result callback (push, install, pull).
    void OnTransferResult(const std::string& text);
    // The media library's shell result callback.
    void OnShellResult(const std::string& text);
    // WM_COPYDATA (data kind 0, wParam the controller window, the bytes without a terminating
    // zero) to the console window; lost when there is none.
    void SendToConsole(const std::string& text);

    // A copy of the pending transfer.
    void PendingTransfer(std::string& command, std::string& json) const;

private:
    void SetPending(const std::string& command, const std::string& json);
    void ClearPending();
    void DownloadPulledFile(const std::string& srcPath, const std::string& obsUrl);

    IShellMediaPort& media_;  // borrowed
    IShellObsPort& obs_;      // borrowed
    CShellContext& context_;  // borrowed

    // The one pending transfer of the window: written by command threads and both libraries'
    // threads, each read and write under the lock; the last write wins.
    mutable std::mutex pendingLock_;
    std::string pendingCmd;   // "push", "install", "pull" or empty
    std::string pendingJson;  // the completed command, before "obsUrl" was added
};
