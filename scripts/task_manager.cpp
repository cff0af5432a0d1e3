/*
 * Loads the tasks of the enciphered Task.cfg once, when the store is built, and answers queries
 * about them under one recursive mutex. LoadArray hands each array element to ReadTaskElement,
 * which rejects elements missing a required member and keeps the rest, flagging damage for every
 * optional part it had to drop. Accepted tasks are appended in file order, then SettleTaskStates
 * runs over all of them. CollectTaskUiFiles finds a script's uses under the lock and asks the
 * script manager for paths only after releasing it.
 */
#include "scripts/task_manager.h"

#include <utility>

#include "common/launch_params.h"
#include "common/program_dir.h"
#include "scripts/network_time_thread.h"
#include "scripts/script_manager.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Absent member: false and no damage. Present but not a number: false and `damaged` set. Otherwise
// the converted value is stored. `value` changes only on true, so the TaskInfo defaults survive
// absent or bad members.
bool OptionalNumber(const cJSON* object, const char* name, int& value, bool& damaged) {
    const cJSON* member = JsonMember(object, name);
    if (member == nullptr) return false;
    if (!cJSON_IsNumber(member)) {
        damaged = true;
        return false;
    }
    value = JsonNumberToInt(member->valuedouble);
    return true;
}

// One element of Task.cfg; false when it fails the checks (the element is skipped). `damaged`
// is set when anything inside it had to be left out.
bool ReadTaskElement(const cJSON* element, TaskInfo& task, bool& damaged) {
    // Any of these six being absent or of the wrong type rejects the whole element; LoadArray then
    // counts the skip as damage.
    const cJSON* taskId = JsonMember(element, "TaskID");
    const cJSON* taskName = JsonMember(element, "TaskName");
    const cJSON* time = JsonMember(element, "Time");
    const cJSON* tools = JsonMember(element, "Tool");
    const cJSON* devices = JsonMember(element, "Device");
    const cJSON* state = JsonMember(element, "State");
    if (!cJSON_IsString(taskId) || !cJSON_IsString(taskName) || !cJSON_IsString(time) ||
        !cJSON_IsArray(tools) || !cJSON_IsArray(devices) || !cJSON_IsNumber(state)) {
        return false;
    }
    task.TaskID = taskId->valuestring;
    task.TaskName = taskName->valuestring;
    task.Time = time->valuestring;
    task.State = JsonNumberToInt(state->valuedouble);
    // CreateTime is optional: absent leaves it empty silently, while a non-string value marks
    // damage but keeps the task.
    const cJSON* createTime = JsonMember(element, "CreateTime");
    if (cJSON_IsString(createTime)) {
        task.CreateTime = createTime->valuestring;
    } else if (createTime != nullptr) {
        damaged = true;
    }
    OptionalNumber(element, "RunTimes", task.RunTimes, damaged);
    OptionalNumber(element, "Command", task.Command, damaged);
    // IsBoot is stored as a number: 2 gives true, 0 gives false, and a non-number leaves false and
    // marks damage.
    int isBoot = 0;
    if (OptionalNumber(element, "IsBoot", isBoot, damaged)) task.IsBoot = isBoot != 0;

    // A tool without a text ToolID is left out and marks damage. Later tools then take lower
    // positions in `tools`, and CollectTaskUiFiles uses those positions as the index i.
    const cJSON* tool = nullptr;
    cJSON_ArrayForEach(tool, tools) {
        std::string toolId;
        if (JsonTextIfPresent(tool, "ToolID", toolId)) {
            task.tools.push_back(toolId);
        } else {
            damaged = true;
        }
    }
    const cJSON* device = nullptr;
    cJSON_ArrayForEach(device, devices) {
        std::string deviceId;
        if (!JsonTextIfPresent(device, "DeviceID", deviceId)) {
            damaged = true;
            continue;
        }
        // The pair is recorded only with a numeric state.
        int deviceState = 0;
        // A missing DeviceState returns false without damage, so the else branch supplies it.
        // Either way the device is dropped.
        if (OptionalNumber(device, "DeviceState", deviceState, damaged)) {
            task.devices[deviceId] = deviceState;
        } else {
            damaged = true;
        }
    }
    return true;
}

}  // namespace

// The static pointer is created only on the first call, but StartNetworkTimeThread runs on every
// call.
CTaskManager& CTaskManager::GetInstance() {
    // Never destroyed: worker threads may still use it while the process ends.
    static CTaskManager* const instance = new CTaskManager(ProgramDir(), CScriptManager::GetInstance());
    // The program's task store brings the service-time watch up with it (stores of tests do not).
    StartNetworkTimeThread();
    return *instance;
}

// The path is plain concatenation, so `programDir` must end in a backslash. The file is read
// before the constructor returns.
CTaskManager::CTaskManager(const std::string& programDir, CScriptManager& scripts)
    : scripts_(scripts), file_(programDir + "config\\Task.cfg", kTaskStoreKey) {
    DeserializationImp();
}

void CTaskManager::DeserializationImp() {
    Lock lock(lock_);
    file_.LoadArray([this](const cJSON* element, bool& damaged) {
        TaskInfo task;
        if (!ReadTaskElement(element, task, damaged)) return false;
        tasks_.push_back(std::move(task));
        return true;
    });
    // Finished is settled before stopped, so a task with no devices passes both checks and ends
    // with State 3. Devices {A:1, B:1} give State 1; {A:3} gives 3; {A:1, B:3} leave State
    // unchanged.
    SettleTaskStates(std::string(), task_state::kFinished, true);
    SettleTaskStates(std::string(), task_state::kStopped, true);
}

// `found` becomes true for any task looked at, even when `state` is neither 1 nor 3 and nothing
// changes.
bool CTaskManager::SettleTaskStates(const std::string& taskId, int state, bool allTasks) {
    Lock lock(lock_);
    bool found = false;
    for (TaskInfo& task : tasks_) {
        if (!allTasks && task.TaskID != taskId) continue;
        found = true;
        // Only these two states are ever assigned; any other `state` just reports whether the task
        // exists.
        if (state != task_state::kFinished && state != task_state::kStopped) continue;
        bool allInState = true;
        for (const auto& device : task.devices) {
            if (device.second != state) {
                allInState = false;
                break;
            }
        }
        if (allInState) task.State = state;
    }
    return found;
}

void CTaskManager::CollectTaskUiFiles(const std::string& scriptUuid, std::vector<std::string>& paths) {
    // The uses are collected under this store's lock and the paths asked for after it is
    // released: the script store's lock is never taken while this one is held.
    std::vector<std::pair<std::string, size_t>> uses;
    {
        Lock lock(lock_);
        for (const TaskInfo& task : tasks_) {
            for (size_t i = 0; i < task.tools.size(); ++i) {
                // Every position is recorded, so a script listed twice in one task yields two
                // paths, with i passed as decimal text.
                if (task.tools[i] == scriptUuid) uses.emplace_back(task.TaskID, i);
            }
        }
    }
    for (const auto& use : uses) {
        std::string path = scripts_.GetPackageUiPath(scriptUuid, use.first, std::to_string(use.second));
        // An empty path from the script manager is skipped.
        if (!path.empty()) paths.push_back(std::move(path));
    }
}

std::vector<TaskInfo> CTaskManager::GetTasks() {
    Lock lock(lock_);
    // A copy is returned so callers can walk the tasks without holding the lock.
    return tasks_;
}
