// CScripActionThread: hands a script operation (start, stop, ...) for a list of devices to the
// phone connection and reports how many devices took it (message 3079). A start is checked
// against the script service first.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "scripts/base_thread.h"

class CScriptManager;

class CScripActionThread : public CBaseThread {
public:
    struct Request {
        std::vector<std::string> devices;
        std::string scriptRef;  // the script's UUID (36 characters) followed by its name
        int action = 0;         // kScriptActionStart 1 for a start
        int mode = 0;
        // One UI file per device, in device order: the run goes with these (RunScriptWithConfigs).
        // Empty: the run goes with uiText and its MD5 text (RunScript).
        std::vector<std::string> uiFiles;
        std::string uiText;
        std::string uiMd5;
    };
    // Runs the operation and posts 3079 (action, devices minus the connection's failure count) to
    // `window`. A start of a script that the service no longer offers (VerifyScriptOnService) ends
    // without a message. False when the worker could not be started.
    static bool Start(HWND window, const Request& request, CScriptManager& store);

private:
    CScripActionThread(HWND window, const Request& request, CScriptManager& store)
        : window_(window), request_(request), store_(store) {}
    void RunJob() override;

    const HWND window_;
    const Request request_;
    CScriptManager& store_;  // borrowed
};
