// What the package import tests watch: the system message boxes of this process (read, then
// answered with OK), the reports the phone connection receives, and the messages a window
// registered as the controller receives.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/connection_manager.h"
#include "scripts/script_manager.h"
#include "scripts/task_manager.h"
#include "zip_maker.h"

namespace import_test {

// One system message box as it was shown.
struct SeenBox {
    std::string text;     // the message (ANSI code page)
    bool hasOwner = true;
    bool stopIcon = false;  // the icon is the system's stop (hand) icon
};

// Watches for message boxes of this process on another thread while the test thread runs the
// code that may show them; reads each box and presses its OK button.
class BoxWatcher {
public:
    BoxWatcher();
    ~BoxWatcher();
    // Stops watching; the boxes seen, in order.
    std::vector<SeenBox> Stop();
    // Only the texts.
    std::vector<std::string> StopTexts();

private:
    void Watch();

    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<SeenBox> seen_;
    std::thread thread_;
};

// A connection manager that records the script reports it is handed.
class RecordingConnection : public IConnectionManager {
public:
    struct Report {
        ScriptInfo script;
        int action = -1;
        DWORD threadId = 0;
    };
    // Installs a fresh recorder as the stub's manager; removed again by Uninstall.
    static std::shared_ptr<RecordingConnection> Install();
    static void Uninstall();

    // Waits until `count` reports arrived (at most 30 s); the reports so far.
    std::vector<Report> WaitForReports(size_t count);

    void ReportScript(const ScriptInfo& script, int action) override;
    int RunScript(const std::vector<std::string>&, const std::string&, int, int, const std::string&,
                  const std::string&) override {
        return 0;
    }
    int RunScriptWithConfigs(const std::vector<std::string>&, const std::string&, int, int,
                             const std::vector<std::string>&) override {
        return 0;
    }
    void CollectGroupDevices(std::vector<DeviceRecord>*, const std::string&, bool) override {}

private:
    std::mutex lock_;
    std::condition_variable arrived_;
    std::vector<Report> reports_;
};

// A hidden window of the test thread registered as the process's controller window.
class ControllerWindow {
public:
    ControllerWindow();
    ~ControllerWindow();
    HWND Handle() const { return window_; }
    // Takes every message `message` waiting in this thread's queue for the window: the number of
    // them, each with both parameters checked to be 0 (else counted in `nonZero`).
    int TakeMessages(UINT message, int* nonZero = nullptr);

private:
    HWND window_ = nullptr;
};

// A scratch program folder with a ProgramData of its own (set in the environment, so the store
// finds its user script folder as on a user's machine), a store and a task store on it, and a
// recorder of the phone connection's reports.
class PackageStoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A store as a new start of the program would build it from the files.
    void Reopen();
    // Writes a package into the program folder; its path.
    std::string Package(const std::string& name, const std::vector<zip_test::ZipEntry>& entries);

    std::string userDir() const { return programData_ + "\\Fennix\\"; }
    std::string scriptDir() const { return programDir_ + "Script\\"; }

    std::string programDir_;   // with a final backslash
    std::string programData_;  // without
    std::shared_ptr<RecordingConnection> connection_;
    std::unique_ptr<CScriptManager> store_;
    std::unique_ptr<CTaskManager> tasks_;
};

// Files and folders below `folder` (relative, "\" separators, wide names), sorted.
std::vector<std::wstring> Tree(const std::string& folder);
// A file's bytes through its wide name; "<missing>" when it cannot be opened.
std::string ReadWide(const std::wstring& path);
std::wstring Wide(const std::string& ansi);

}  // namespace import_test
