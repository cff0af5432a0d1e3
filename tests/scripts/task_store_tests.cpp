// The task store: Task.cfg under its own key, element checks, the states a load settles and the
// task copies of a script's UI file.
#include <gtest/gtest.h>

#include <iterator>
#include <map>

#include "scripts/script_manager.h"
#include "scripts/task_manager.h"
#include "store_test_support.h"

using namespace store_test;

namespace {

// Each test gets its own program folder whose script list holds "s" (UUID US, file FS, type 0) and
// "l" (UUID UL, file FL, type 1), which the task tests look up by UUID; users is only a path, and
// nothing here creates that folder.
struct TaskFolder {
    explicit TaskFolder(const std::string& name)
        : program(ScratchProgramFolder(name)), users(program + "users\\") {
        WriteBytes(
            program + "config\\Script.cfg",
            StoreHexOf(kScriptKey,
                       "[{\"ScriptName\":\"s\",\"FileName\":\"FS\",\"UUID\":\"US\",\"Type\":0,\"WebID\":3},"
                       "{\"ScriptName\":\"l\",\"FileName\":\"FL\",\"UUID\":\"UL\",\"Type\":1}]"));
    }
    void WriteTasks(const std::string& json) const {
        WriteBytes(program + "config\\Task.cfg", StoreHexOf(kTaskKey, json));
    }
    std::string program, users;
};

// A task with the given devices (JSON array text) and state.
std::string Task(const std::string& id, const std::string& devices, int state,
                 const std::string& tools = "[]") {
    // Builds one compact task element with every required member, e.g. Task("A", "[]", 0) gives
    // {"TaskID":"A",...,"Device":[],"State":0}.
    return "{\"TaskID\":\"" + id + "\",\"TaskName\":\"任务" + id + "\",\"Time\":\"08:00\",\"Tool\":" + tools +
           ",\"Device\":" + devices + ",\"State\":" + std::to_string(state) + "}";
}

}  // namespace

// Member names are matched regardless of case, as taskid, CREATETIME, tool and devicestate show.
TEST(TaskStore, ReadsEveryMemberInAnyCase) {
    TaskFolder folder("tasks_read");
    folder.WriteTasks(
        "[{\n"
        "\t\t\"taskid\":\t\"T1\",\n"
        "\t\t\"CREATETIME\":\t\"2026-12-01 10:00\",\n"
        "\t\t\"TaskName\":\t\"每日签到\",\n"
        "\t\t\"tool\":\t[{\"ToolID\":\"US\"}, {\"toolid\":\"UL\"}, {\"Other\":1}],\n"
        "\t\t\"Device\":\t[{\"DeviceID\":\"d2\",\"DeviceState\":2}, {\"deviceid\":\"d1\",\"devicestate\":0},"
        " {\"DeviceID\":\"d3\"}, {\"DeviceState\":1}],\n"
        "\t\t\"Time\":\t\"07:30\",\n"
        "\t\t\"State\":\t2,\n"
        "\t\t\"RunTimes\":\t4,\n"
        "\t\t\"IsBoot\":\t5,\n"
        "\t\t\"Command\":\t9\n"
        "\t}]");
    CScriptManager scripts(folder.program, folder.users);
    CTaskManager tasks(folder.program, scripts);
    const std::vector<TaskInfo> loaded = tasks.GetTasks();
    ASSERT_EQ(1u, loaded.size());
    const TaskInfo& task = loaded[0];
    EXPECT_EQ("T1", task.TaskID);
    EXPECT_EQ("2026-12-01 10:00", task.CreateTime);
    EXPECT_EQ("每日签到", task.TaskName);
    // The tool element with no ToolID adds nothing to the list.
    EXPECT_EQ((std::vector<std::string>{"US", "UL"}), task.tools);
    // d3 has no DeviceState and the last element has no DeviceID, so both drop out; the map orders
    // the rest by id, which puts d1 before d2.
    EXPECT_EQ((std::map<std::string, int>{{"d1", 0}, {"d2", 2}}), task.devices)
        << "a device is recorded with a numeric state only";
    EXPECT_EQ("07:30", task.Time);
    EXPECT_EQ(2, task.State);
    EXPECT_EQ(4, task.RunTimes);
    // IsBoot is 5 in the file and still reads as true.
    EXPECT_TRUE(task.IsBoot);
    EXPECT_EQ(9, task.Command);
}

// The element under test sits between two good tasks, so a rejected element drops alone and A and
// B still load in order around it.
TEST(TaskStore, EachTaskIsCheckedOnItsOwnAndOptionalMembersDefault) {
    struct Case {
        std::string element;
        bool loads;
    };
    const Case cases[] = {
        {Task("X", "[]", 0), true},
        {"{\"TaskID\":\"X\",\"TaskName\":\"n\",\"Tool\":[],\"Device\":[],\"State\":0}", false},     // no Time
        {"{\"TaskID\":\"X\",\"TaskName\":\"n\",\"Time\":\"t\",\"Device\":[],\"State\":0}", false},  // no Tool
        {"{\"TaskID\":\"X\",\"TaskName\":\"n\",\"Time\":\"t\",\"Tool\":{},\"Device\":[],\"State\":0}", false},
        {"{\"TaskID\":\"X\",\"TaskName\":\"n\",\"Time\":\"t\",\"Tool\":[],\"Device\":[],\"State\":\"0\"}",
         false},
        {"{\"TaskID\":1,\"TaskName\":\"n\",\"Time\":\"t\",\"Tool\":[],\"Device\":[],\"State\":0}", false},
        {"{\"TaskID\":\"X\",\"Time\":\"t\",\"Tool\":[],\"Device\":[],\"State\":0}", false},
        {"\"task\"", false},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // The row number gives each case its own folder, so no case reads another case's file.
        TaskFolder folder("task_element_" + std::to_string(row++));
        folder.WriteTasks("[" + Task("A", "[]", 0) + "," + c.element + "," + Task("B", "[]", 0) + "]");
        CScriptManager scripts(folder.program, folder.users);
        CTaskManager tasks(folder.program, scripts);
        const std::vector<TaskInfo> loaded = tasks.GetTasks();
        ASSERT_EQ(c.loads ? 3u : 2u, loaded.size());
        EXPECT_EQ("A", loaded.front().TaskID);
        EXPECT_EQ("B", loaded.back().TaskID);
        if (c.loads) {
            // A task with only the required members gets an empty CreateTime, zero RunTimes and
            // Command, and IsBoot false.
            EXPECT_EQ("", loaded[1].CreateTime);
            EXPECT_EQ(0, loaded[1].RunTimes);
            EXPECT_FALSE(loaded[1].IsBoot);
            EXPECT_EQ(0, loaded[1].Command);
        }
    }
}

TEST(TaskStore, LoadSettlesTheStatesOfTasksWhoseDevicesAgree) {
    struct Case {
        const char* devices;
        int fileState;
        int loadedState;
    };
    // When every device agrees on state 1 or 3, the task takes that state; an empty device list
    // settles to 3. A 1 and 3 mix keeps the file's 2, and a lone device in state 2 keeps the
    // file's 4.
    const Case cases[] = {
        {"[{\"DeviceID\":\"a\",\"DeviceState\":1},{\"DeviceID\":\"b\",\"DeviceState\":1}]", 0, 1},
        {"[{\"DeviceID\":\"a\",\"DeviceState\":3},{\"DeviceID\":\"b\",\"DeviceState\":3}]", 2, 3},
        {"[]", 5, 3},
        {"[{\"DeviceID\":\"a\",\"DeviceState\":1},{\"DeviceID\":\"b\",\"DeviceState\":3}]", 2, 2},
        {"[{\"DeviceID\":\"a\",\"DeviceState\":2}]", 4, 4},
    };
    // All five tasks go into one file, so loaded[i] matches cases[i] by order.
    std::string list = "[";
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (i) list += ",";
        list += Task("T" + std::to_string(i), cases[i].devices, cases[i].fileState);
    }
    TaskFolder folder("task_states");
    folder.WriteTasks(list + "]");
    CScriptManager scripts(folder.program, folder.users);
    CTaskManager tasks(folder.program, scripts);
    const std::vector<TaskInfo> loaded = tasks.GetTasks();
    ASSERT_EQ(std::size(cases), loaded.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(cases[i].loadedState, loaded[i].State) << cases[i].devices;
    }

    // The call reports true because T4 exists, even though T4's state stays 4; an unknown task id
    // gives false.
    EXPECT_TRUE(tasks.SettleTaskStates("T4", 2, false));
    EXPECT_EQ(4, tasks.GetTasks()[4].State) << "only the states 1 and 3 settle";
    EXPECT_FALSE(tasks.SettleTaskStates("nobody", 1, false));
}

// Each path is the script's FileName, the task id, the use's position in the tool list, then
// ".uip". T1 lists US, UL, US, giving FST10, FLT11 and FST12, and T2 gives FLT20. Type-0 script s
// lands in users, and type-1 script l lands in the program's Script folder.
TEST(TaskStore, EveryUseOfAScriptContributesItsOwnUiFile) {
    TaskFolder folder("task_ui_files");
    folder.WriteTasks("[" +
                      Task("T1", "[]", 0, "[{\"ToolID\":\"US\"},{\"ToolID\":\"UL\"},{\"ToolID\":\"US\"}]") +
                      "," + Task("T2", "[]", 0, "[{\"ToolID\":\"UL\"}]") + "]");
    CScriptManager scripts(folder.program, folder.users);
    CTaskManager tasks(folder.program, scripts);

    std::vector<std::string> paths = {"kept"};
    tasks.CollectTaskUiFiles("US", paths);
    // Paths are appended after what the vector already held.
    EXPECT_EQ((std::vector<std::string>{"kept", folder.users + "FST10.uip", folder.users + "FST12.uip"}),
              paths);
    paths.clear();
    tasks.CollectTaskUiFiles("UL", paths);
    EXPECT_EQ((std::vector<std::string>{folder.program + "Script\\FLT11.uip",
                                        folder.program + "Script\\FLT20.uip"}),
              paths);
}

// The index is the position in the task's tool list, so two US entries in T9 give FST90 and FST91.
TEST(TaskStore, TwoUsesOfOneScriptInATaskGiveTheIndexesZeroAndOne) {
    TaskFolder folder("task_two_uses");
    folder.WriteTasks("[" + Task("T9", "[]", 0, "[{\"ToolID\":\"US\"},{\"ToolID\":\"US\"}]") + "]");
    CScriptManager scripts(folder.program, folder.users);
    CTaskManager tasks(folder.program, scripts);
    std::vector<std::string> paths;
    tasks.CollectTaskUiFiles("US", paths);
    EXPECT_EQ((std::vector<std::string>{folder.users + "FST90.uip", folder.users + "FST91.uip"}), paths);
}

// Both a missing Task.cfg and an empty one give an empty list; one script manager serves both task
// managers.
TEST(TaskStore, AMissingOrEmptyFileLeavesTheListEmpty) {
    TaskFolder folder("task_missing");
    CScriptManager scripts(folder.program, folder.users);
    {
        CTaskManager tasks(folder.program, scripts);
        EXPECT_TRUE(tasks.GetTasks().empty());
    }
    WriteBytes(folder.program + "config\\Task.cfg", "");
    CTaskManager tasks(folder.program, scripts);
    EXPECT_TRUE(tasks.GetTasks().empty());
}

// A task file enciphered with the script key yields no tasks at all.
TEST(TaskStore, TheScriptKeyDoesNotOpenTheTaskFile) {
    TaskFolder folder("task_wrong_key");
    WriteBytes(folder.program + "config\\Task.cfg", StoreHexOf(kScriptKey, "[" + Task("T1", "[]", 0) + "]"));
    CScriptManager scripts(folder.program, folder.users);
    CTaskManager tasks(folder.program, scripts);
    EXPECT_TRUE(tasks.GetTasks().empty());
}
