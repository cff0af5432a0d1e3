// CTaskManager: the process-wide store of tasks (runs of scripts on sets of devices), read from
// config\Task.cfg under the program folder. The program only reads the file, never writes it.
// Its one use: when a script is updated, every task that runs the script has its own copy of the
// script's UI file, and those copies are merged with the new description (CollectTaskUiFiles).
//
// The file has the enciphered store form of scripts/store_file.h under the task key.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "scripts/store_file.h"

class CScriptManager;

// Task states the load settles (a task whose devices all have one of them takes it).
namespace task_state {
constexpr int kFinished = 1;
constexpr int kStopped = 3;
}  // namespace task_state

struct TaskInfo {
    std::string TaskID;                  // "TaskID": identity
    std::string CreateTime;              // "CreateTime"
    std::string TaskName;                // "TaskName": display name
    std::vector<std::string> tools;      // "Tool"[]."ToolID": script UUIDs in array order
    std::map<std::string, int> devices;  // "Device"[]: "DeviceID" -> "DeviceState"
    std::string Time;                    // "Time"
    int State = 0;                       // "State"
    int RunTimes = 0;                    // "RunTimes"
    bool IsBoot = false;                 // "IsBoot": number, non-zero = true
    int Command = 0;                     // "Command"
};

class CTaskManager {
public:
    // The store of the running program; created and loaded on the first call.
    static CTaskManager& GetInstance();

    // A store on the program folder `programDir` (ending in a backslash) whose package UI paths
    // come from `scripts`; loads the file. Tests build their own instances this way.
    CTaskManager(const std::string& programDir, CScriptManager& scripts);
    CTaskManager(const CTaskManager&) = delete;
    CTaskManager& operator=(const CTaskManager&) = delete;

    // Reads the file, appends every accepted task, then settles the states 1 and 3 of all tasks.
    void DeserializationImp();
    // For every task (all, or the one with `taskId`): when `state` is 1 or 3 and every device of
    // the task has exactly that state (no devices counts as such), the task takes that state.
    // True when a task was looked at.
    bool SettleTaskStates(const std::string& taskId, int state, bool allTasks);
    // For every task and every position i of its tools that holds `scriptUuid`: appends the
    // script's package folder + FileName + TaskID + i + ".uip".
    void CollectTaskUiFiles(const std::string& scriptUuid, std::vector<std::string>& paths);

    // A copy of the tasks in file order.
    std::vector<TaskInfo> GetTasks();
    const std::string& path() const { return file_.path(); }

private:
    CScriptManager& scripts_;    // borrowed; outlives this store
    CStoreFile file_;            // config\Task.cfg, task key
    std::recursive_mutex lock_;  // guards tasks_
    std::vector<TaskInfo> tasks_;
};
