// Helpers for tests that run the program and the stand-ins as real processes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace spine_test {

// Folder of the running test executable (where vidlomo.exe and the stand-ins are built), with '\'.
std::string BinDir();
// A fresh, empty folder under the working directory; returns its absolute path with '\'.
std::string FreshFolder(const std::string& name);
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
std::vector<std::string> FilesIn(const std::string& folder, const std::string& pattern = "*");

// Copies vidlomo.exe (and, unless told otherwise, the crash-report library and the statistics
// program) into `folder`, which then is that program's folder. Returns the exe path.
std::string InstallProgram(const std::string& folder, bool withCrashReport = true);

class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts `exe` with the command line "\"exe\" arguments" (bytes as given).
    bool Start(const std::string& exe, const std::string& arguments);
    // The exit code, or STILL_ACTIVE when the process did not end within `timeoutMs`.
    DWORD WaitExit(DWORD timeoutMs);
    bool Running();
    void Kill();
    DWORD Pid() const { return pid_; }
    HANDLE Handle() const { return process_; }

private:
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
};

// Top-level windows of a process (hidden ones included) with their class names.
std::vector<std::pair<HWND, std::string>> WindowsOf(DWORD pid);
// Waits until the process has a top-level window of that class; nullptr on timeout.
HWND WaitForWindow(DWORD pid, const std::string& className, DWORD timeoutMs);

// A launch object with every key (defaults shown in the .cpp) and `overrides` applied: each value
// is raw JSON text ("7", "\"name\""); an empty value removes the key.
std::string LaunchJson(const std::map<std::string, std::string>& overrides = {});

// One message as the parent stand-in logged it.
struct ParentMessage {
    unsigned message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    bool hasData = false;
    uint64_t dwData = 0;
    std::string bytes;  // the exact bytes of a WM_COPYDATA block
};

// The parent client stand-in as a running process.
class ParentStandin {
public:
    explicit ParentStandin(const std::string& logPath) : logPath_(logPath) {}
    ~ParentStandin() { Stop(); }

    // Starts it with extra options and waits until its window exists.
    bool Start(const std::string& extraOptions = "");
    void Stop();
    HWND Window() const { return window_; }
    // Makes the stand-in's window thread sleep (a hung parent) for `ms`; returns once it is asleep
    // (false if it did not get there within 5 s).
    bool Hang(DWORD ms);
    // The messages logged so far, and the note lines ("# ...").
    std::vector<ParentMessage> Messages() const;
    std::vector<std::string> Notes() const;
    // Waits until at least `count` messages were logged.
    bool WaitForMessages(size_t count, DWORD timeoutMs) const;

private:
    std::string logPath_;
    Process process_;
    HWND window_ = nullptr;
};

// Milliseconds from a monotonic clock.
uint64_t NowMs();

}  // namespace spine_test
