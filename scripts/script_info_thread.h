// CGetScriptInfoThread: asks the public script service what it knows of one script (the QR
// import dialog shows it before the download) and posts the answer as a ScriptWebInfo.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "scripts/base_thread.h"

// What the service says of a script; handed to the window with message 3108 and owned by the
// receiver (TakePostedObject<ScriptWebInfo>(wParam)). An empty ScriptId means the service does
// not know the script (or could not be asked); every field is empty then.
struct ScriptWebInfo {
    std::string ScriptName;
    std::string Version;
    std::string Introduce;
    std::string ScriptSize;
    std::string Date;
    std::vector<std::string> Resolutions;
    std::string ScriptId;  // the id that was asked for
    std::string DownloadUrl;
};

class CGetScriptInfoThread : public CBaseThread {
public:
    // Asks "GetScriptInfo" for `scriptId` and posts 3108 to `window` with the new ScriptWebInfo,
    // in every case. False when the worker could not be started.
    static bool Start(const std::string& scriptId, HWND window);

private:
    CGetScriptInfoThread(const std::string& scriptId, HWND window) : scriptId_(scriptId), window_(window) {}
    void RunJob() override;

    const std::string scriptId_;
    const HWND window_;
};
