/*
 * Starts child processes from a launch text and tracks them until they exit. Start records each
 * process in children_, and entries are never removed. CollectExited and AllExited therefore work
 * from per-child exited flags that are set by polling. FindByWinId searches those records, and
 * FindScreenWindow finds a child's window by its process id.
 */
#include "parent/children.h"

#include <cjson/cJSON.h>

namespace {

struct ScreenSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK MatchScreenWindow(HWND hwnd, LPARAM param) {
    ScreenSearch* search = reinterpret_cast<ScreenSearch*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof(name));
    if (pid == search->pid && lstrcmpA(name, "ScreenWnd") == 0) {
        search->found = hwnd;
        // Returning FALSE stops EnumWindows at the first match.
        return FALSE;
    }
    return TRUE;
}

int WinIdOf(const std::string& launchText) {
    cJSON* root = cJSON_Parse(launchText.c_str());
    const cJSON* item = root ? cJSON_GetObjectItem(root, "nWinID") : nullptr;
    // Text that is not JSON, or a missing or non-number nWinID, gives 0.
    const int winId = cJSON_IsNumber(item) ? item->valueint : 0;
    cJSON_Delete(root);
    return winId;
}

}  // namespace

// Only the handles are closed; the child processes are not ended.
CChildren::~CChildren() {
    for (Child* child : children_) {
        if (child->process != nullptr) CloseHandle(child->process);
        delete child;
    }
}

bool CChildren::Start(const std::string& exe, const std::string& launchText, Child** started) {
    std::string commandLine = "\"" + exe + "\" " + launchText;
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    // The command line is passed as a mutable copy because CreateProcessA may write into its
    // buffer.
    if (!CreateProcessA(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info)) {
        return false;
    }
    // Only the process handle is kept, for polling and for the exit code.
    CloseHandle(info.hThread);
    Child* child = new Child;
    child->winId = WinIdOf(launchText);
    child->launchText = launchText;
    child->process = info.hProcess;
    child->pid = info.dwProcessId;
    children_.push_back(child);
    if (started != nullptr) *started = child;
    return true;
}

Child* CChildren::FindByWinId(int winId) {
    // The latest start of that number is the one that runs.
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        if ((*it)->winId == winId && !(*it)->exited) return *it;
    }
    return nullptr;
}

std::vector<Child*> CChildren::CollectExited() {
    std::vector<Child*> ended;
    for (Child* child : children_) {
        // A zero timeout only polls. Each child is returned once, because exited is set here and
        // checked first.
        if (!child->exited && WaitForSingleObject(child->process, 0) == WAIT_OBJECT_0) {
            child->exited = true;
            ended.push_back(child);
        }
    }
    return ended;
}

bool CChildren::AllExited() const {
    // This is also true when no child was ever started.
    for (const Child* child : children_) {
        if (!child->exited) return false;
    }
    return true;
}

HWND CChildren::FindScreenWindow(DWORD pid) {
    ScreenSearch search = {pid, nullptr};
    EnumWindows(&MatchScreenWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
