// A receiving window for the worker tests: a real message-only window on the test's thread that
// notes every message of the script workers it gets (and every WM_APP message of a test's own), and takes the objects handed over with them
// as a dialog does (TakePostedObject), keeping them for the test to read.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "scripts/script_info_thread.h"
#include "scripts/update_check_threads.h"

namespace thread_test {

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool objectTaken;  // an object came with it and this window took it
};

class ReportWindow {
public:
    ReportWindow();
    ~ReportWindow();
    ReportWindow(const ReportWindow&) = delete;
    ReportWindow& operator=(const ReportWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    // Destroys the window now (its unread messages go with it).
    void Destroy();

    // Pumps this thread's messages until `count` messages arrived or `ms` passed.
    bool WaitForMessages(size_t count, DWORD ms = 60000);
    // Pumps this thread's messages for `ms`.
    void Pump(DWORD ms);

    const std::vector<Received>& received() const { return received_; }
    std::vector<std::unique_ptr<ScriptWebInfo>>& infos() { return infos_; }
    std::vector<std::unique_ptr<MarketRecordList>>& recordLists() { return recordLists_; }

    // Called for 3137 while the sender waits; what it returns is the message's result.
    std::function<LRESULT(WPARAM)> onSentUpdate;

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Note(UINT message, WPARAM wParam, LPARAM lParam);

    HWND hwnd_ = nullptr;
    std::vector<Received> received_;
    std::vector<std::unique_ptr<ScriptWebInfo>> infos_;
    std::vector<std::unique_ptr<MarketRecordList>> recordLists_;
};

// Pumps this thread's messages until `done` holds or `ms` passed.
bool PumpUntil(const std::function<bool()>& done, DWORD ms = 60000);

}  // namespace thread_test
