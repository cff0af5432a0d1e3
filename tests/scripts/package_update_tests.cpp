// Updating and removing installed scripts: the merge of saved values into every run
// configuration's and task's copy of the description, the update without a package, deletion
// with its files (and with a package another program holds), and two processes installing into
// one store at the same moment.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "common/controller_window.h"
#include "common/folder_tree.h"
#include "common/json.h"
#include "import_test_support.h"
#include "process_support.h"
#include "scripts/script_manager.h"
#include "scripts/store_file.h"
#include "scripts/task_manager.h"
#include "zip_maker.h"

using import_test::BoxWatcher;
using spine_test::FileExists;
using spine_test::FreshFolder;
using spine_test::ReadWholeFile;
using spine_test::WriteWholeFile;
using zip_test::Entry;
using zip_test::ZipEntry;

namespace {

// Every test installs under this one id, and the store's files are named from it: scriptDir() +
// kUuid + ".uip" for the description, + ".kzsp" for the package, and + task id + position + ".uip"
// for a task's copy.
const char kUuid[] = "5E7A0000-1111-4222-8333-444455556666";

// The description of the installed version: an edit, a check box, a drop-down and an edit that
// the next version renames.
const char kDescriptionV1[] =
    "界面:\n{\n基本:{\n"
    "输入框:{\n名称:\"user\",\n初始文本:\"\",\n提示内容:\"name\",\n仅输入数字:false,\n},\n"
    "多选框:{\n名称:\"auto\",\n提示内容:\"自动\",\n选中:false,\n},\n"
    "下拉框:{\n名称:\"mode\",\n选项:[\"A\",\"B\",\"C\"],\n初始选项:0,\n},\n"
    "输入框:{\n名称:\"old\",\n初始文本:\"\",\n},\n"
    "},\n\n}";

// The next version: another tab name, another hint, "old" renamed to "renamed" with a default.
const char kDescriptionV2[] =
    "界面:\n{\n设置:{\n"
    "输入框:{\n名称:\"user\",\n初始文本:\"\",\n提示内容:\"新提示\",\n仅输入数字:false,\n},\n"
    "多选框:{\n名称:\"auto\",\n提示内容:\"自动\",\n选中:false,\n},\n"
    "下拉框:{\n名称:\"mode\",\n选项:[\"A\",\"B\",\"C\"],\n初始选项:0,\n},\n"
    "输入框:{\n名称:\"renamed\",\n初始文本:\"def\",\n},\n"
    "},\n\n}";

// A saved copy of the v1 description holding the user's values.
std::string SavedV1(const std::string& user, bool autoOn, int mode, const std::string& old) {
    // Builds text laid out exactly like kDescriptionV1 but carrying the given values: the check
    // box as a bare true or false and the drop-down index as a bare number. For example,
    // SavedV1("abc", true, 2, "gone") writes 初始文本:"abc", 选中:true and 初始选项:2.
    return std::string("界面:\n{\n基本:{\n") + "输入框:{\n名称:\"user\",\n初始文本:\"" + user +
           "\",\n提示内容:\"name\",\n仅输入数字:false,\n},\n" + "多选框:{\n名称:\"auto\",\n提示内容:\"自动\",\n选中:" +
           (autoOn ? "true" : "false") + ",\n},\n" + "下拉框:{\n名称:\"mode\",\n选项:[\"A\",\"B\",\"C\"],\n初始选项:" +
           std::to_string(mode) + ",\n},\n" + "输入框:{\n名称:\"old\",\n初始文本:\"" + old + "\",\n},\n" + "},\n\n}";
}

// Substring test on the raw text; the checks below include the surrounding quotes and newlines so
// a value cannot match inside another control's entry.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// store_, Package, Reopen, programDir_, scriptDir(), userDir() and connection_ used below all come
// from PackageStoreTest.
class PackageUpdate : public import_test::PackageStoreTest {};

}  // namespace

TEST_F(PackageUpdate, UpdateMergesSavedValuesIntoEveryConfigurationAndTaskCopy) {
    // Web id 9 here is the id that MarkUpdate uses and that the record's WebID is checked against
    // after the update.
    const std::string v1 = Package("v1.kzsp", {Entry("main.lc", "v1"), Entry("face.uip", kDescriptionV1)});
    ASSERT_TRUE(store_->ImportPackage(v1, "脚本", kUuid, 1, false, 9, "1.0"));
    store_->AddRunConfig(kUuid, "cfg1");
    store_->AddRunConfig(kUuid, "cfg2");
    const std::string cfg1 = store_->GetRunConfigUiPath(kUuid, "cfg1");
    const std::string cfg2 = store_->GetRunConfigUiPath(kUuid, "cfg2");
    ASSERT_EQ(ReadWholeFile(cfg1), kDescriptionV1);  // each configuration starts from the package's
    // Each copy gets different values so that the loop over copies can tell whether every copy
    // kept its own values rather than another's.
    WriteWholeFile(cfg1, SavedV1("abc", true, 2, "gone"));
    WriteWholeFile(cfg2, SavedV1("xyz", false, 1, ""));

    // A task runs the script twice: two copies, numbered by position.
    MakeFolderTree(programDir_ + "config");
    // Task T9 lists this script at positions 0 and 2 and another tool at position 1, so only
    // copies T90 and T92 exist for this script.
    JsonPtr tasks = ParseJson(std::string("[{\"TaskID\":\"T9\",\"TaskName\":\"任务\",\"Time\":\"08:00\",\"State\":0,"
                                          "\"Device\":[],\"Tool\":[{\"ToolID\":\"") +
                              kUuid + "\"},{\"ToolID\":\"other\"},{\"ToolID\":\"" + kUuid + "\"}]}]");
    ASSERT_TRUE(tasks);
    // The task list is written through CStoreFile with kTaskStoreKey, and Reopen follows so that
    // the store is rebuilt after Task.cfg exists.
    ASSERT_TRUE(CStoreFile(programDir_ + "config\\Task.cfg", kTaskStoreKey).Save(tasks.get()));
    Reopen();
    // Name is kUuid + "T9" + "0": the task id followed by the tool's position in the Tool array.
    const std::string task0 = scriptDir() + kUuid + "T90.uip";
    const std::string task2 = scriptDir() + kUuid + "T92.uip";
    WriteWholeFile(task0, SavedV1("t0", true, 0, ""));
    WriteWholeFile(task2, SavedV1("t2", false, 2, ""));

    // Marks web id 9 as having version 2.0; IsUpdateAvailable must be false again once the import
    // finishes.
    store_->MarkUpdate(9, "http://host/v2.kzsp", "2.0");
    // Created before the import so it counts the kScriptListChanged messages the update posts;
    // exactly one is expected.
    import_test::ControllerWindow controller;
    const std::string v2 = Package("v2.kzsp", {Entry("main.lc", "v2"), Entry("face.uip", kDescriptionV2)});
    BoxWatcher watcher;
    // The true argument and the new name make this an update of the existing kUuid, not a second
    // install.
    ASSERT_TRUE(store_->ImportPackage(v2, "新名字", kUuid, 1, true, 9, "2.0"));
    // An empty list means the watcher collected no message-box texts during the update.
    EXPECT_TRUE(watcher.StopTexts().empty());

    // The script's own description is replaced by the package's v2 text verbatim, with no saved
    // values merged into it.
    EXPECT_EQ(ReadWholeFile(scriptDir() + kUuid + ".uip"), kDescriptionV2);
    // Expected values for each of the four copies: both run configurations and both task copies,
    // each with the values written into it above.
    const struct {
        std::string path, user, autoOn, mode;
    } copies[] = {{cfg1, "abc", "true", "2"}, {cfg2, "xyz", "false", "1"}, {task0, "t0", "true", "0"},
                  {task2, "t2", "false", "2"}};
    for (const auto& copy : copies) {
        SCOPED_TRACE(copy.path);
        const std::string text = ReadWholeFile(copy.path);
        // The new description: its tab, its hint, its renamed control with the package's default.
        EXPECT_TRUE(Contains(text, "设置:{\n")) << text;
        EXPECT_FALSE(Contains(text, "基本:{"));
        EXPECT_TRUE(Contains(text, "新提示"));
        EXPECT_TRUE(Contains(text, "名称:\"renamed\",\n初始文本:\"def\",\n"));
        EXPECT_FALSE(Contains(text, "名称:\"old\""));
        // And the values saved in this copy.
        EXPECT_TRUE(Contains(text, "名称:\"user\",\n初始文本:\"" + copy.user + "\",\n"));
        // In the merged text the check box and drop-down values appear quoted, while SavedV1 wrote
        // them bare.
        EXPECT_TRUE(Contains(text, "名称:\"auto\",\n选中:\"" + copy.autoOn + "\",\n"));
        EXPECT_TRUE(Contains(text, "名称:\"mode\",\n初始选项:\"" + copy.mode + "\",\n"));
    }

    std::vector<zip_test::ReadEntry> entries;
    // The stored package keeps only main.lc with the v2 content; face.uip is not among its
    // entries.
    ASSERT_TRUE(zip_test::ReadZip(scriptDir() + kUuid + ".kzsp", &entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].content, "v2");
    EXPECT_FALSE(store_->IsUpdateAvailable(kUuid));
    // Reopening shows that the new name, version and web id were persisted, not only held in
    // memory.
    Reopen();
    ScriptInfo record;
    ASSERT_TRUE(store_->FindScript(kUuid, record));
    EXPECT_EQ(record.ScriptName, "新名字");
    EXPECT_EQ(record.Version, "2.0");
    EXPECT_EQ(record.WebID, 9);
    // One record only: the update replaced the v1 record instead of adding a second.
    EXPECT_EQ(store_->GetScriptList().size(), 1u);
    EXPECT_EQ(controller.TakeMessages(kScriptListChanged), 1);
}

TEST_F(PackageUpdate, UpdateWithoutPackageRenamesAndTakesTheRememberedVersion) {
    // Type 2 and web id 31; MarkUpdate below uses the same web id.
    ASSERT_TRUE(store_->ImportPackage(Package("v1.kzsp", {Entry("main.lc", "v1"), Entry("f.uip", "F")}), "旧名", kUuid,
                                      2, false, 31, "1.0"));
    store_->MarkUpdate(31, "http://host/x", "3.1");
    ASSERT_TRUE(store_->IsUpdateAvailable(kUuid));
    import_test::ControllerWindow controller;
    BoxWatcher watcher;
    // An empty package path together with an empty version: the record keeps the 3.1 that
    // MarkUpdate remembered, and only the name changes.
    EXPECT_TRUE(store_->ImportPackage("", "改名", kUuid, 2, true, 31, ""));
    EXPECT_TRUE(watcher.StopTexts().empty());
    EXPECT_FALSE(store_->IsUpdateAvailable(kUuid));
    Reopen();
    ScriptInfo record;
    ASSERT_TRUE(store_->FindScript(kUuid, record));
    EXPECT_EQ(record.ScriptName, "改名");
    EXPECT_EQ(record.Version, "3.1");
    EXPECT_EQ(ReadWholeFile(userDir() + kUuid + ".uip"), "F");  // the package stays as it was
    EXPECT_EQ(controller.TakeMessages(kScriptListChanged), 1);
    // Nothing to update: an unknown script without a package.
    EXPECT_FALSE(store_->ImportPackage("", "x", "NO-SUCH-UUID", 2, true, 31, "1"));
}

// Imported with type 3 so the removal report can be matched to this install.
TEST_F(PackageUpdate, DeleteRemovesFilesRecordAndRunConfigurations) {
    ASSERT_TRUE(store_->ImportPackage(Package("p.kzsp", {Entry("main.lc", "m"), Entry("f.uip", "F")}), "del", kUuid, 3,
                                      false, 5, "1"));
    store_->AddRunConfig(kUuid, "c1");
    const std::string configUi = store_->GetRunConfigUiPath(kUuid, "c1");
    ASSERT_TRUE(FileExists(configUi));
    import_test::ControllerWindow controller;
    // True means the script was found and removed; the package, the description and the
    // configuration file are all gone afterwards.
    EXPECT_TRUE(store_->DeleteScript(kUuid));
    EXPECT_FALSE(FileExists(userDir() + kUuid + ".kzsp"));
    EXPECT_FALSE(FileExists(userDir() + kUuid + ".uip"));
    EXPECT_FALSE(FileExists(configUi));
    EXPECT_EQ(store_->GetRunConfigCount(kUuid), 0);
    EXPECT_EQ(controller.TakeMessages(kScriptListChanged), 1);
    // The install's report and the removal's come on threads of their own, in either order.
    const auto reports = connection_->WaitForReports(2);
    ASSERT_EQ(reports.size(), 2u);
    // The reports can come in either order, so the removal is chosen by its action. A sum of 1
    // proves that one report has action 0 and the other action 1.
    const auto& removal = reports[0].action == 1 ? reports[0] : reports[1];
    EXPECT_EQ(reports[0].action + reports[1].action, 1);
    EXPECT_EQ(removal.action, 1);
    EXPECT_EQ(removal.script.UUID, kUuid);
    EXPECT_EQ(removal.script.Type, 3);
    Reopen();
    // After Reopen the id is free, so the deletion reached the saved record; a second delete finds
    // nothing and returns false.
    EXPECT_TRUE(store_->IsUuidFree(kUuid));
    EXPECT_FALSE(store_->DeleteScript(kUuid));
}

TEST_F(PackageUpdate, DeleteKeepsTheScriptWhosePackageIsHeldOpen) {
    ASSERT_TRUE(store_->ImportPackage(Package("p.kzsp", {Entry("main.lc", "m"), Entry("f.uip", "F")}), "held", kUuid, 1,
                                      false, -1, "1"));
    store_->AddRunConfig(kUuid, "c1");
    const std::string configUi = store_->GetRunConfigUiPath(kUuid, "c1");
    const std::string package = scriptDir() + kUuid + ".kzsp";
    // Sharing only reads keeps the package from being deleted or written by anyone else until
    // CloseHandle.
    HANDLE held = CreateFileA(package.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    import_test::ControllerWindow controller;
    EXPECT_TRUE(store_->DeleteScript(kUuid));  // found
    CloseHandle(held);
    // The package, its description and the record all survive, and no kScriptListChanged message
    // is posted.
    EXPECT_TRUE(FileExists(package));
    EXPECT_TRUE(FileExists(scriptDir() + kUuid + ".uip"));
    EXPECT_FALSE(store_->IsUuidFree(kUuid));
    EXPECT_EQ(controller.TakeMessages(kScriptListChanged), 0);
    // The run configurations go all the same.
    EXPECT_FALSE(FileExists(configUi));
    EXPECT_EQ(store_->GetRunConfigCount(kUuid), 0);
    // The record is still there after Reopen, so the failed deletion left the saved store
    // unchanged.
    Reopen();
    EXPECT_FALSE(store_->IsUuidFree(kUuid));
    // Once the package is free the script goes.
    EXPECT_TRUE(store_->DeleteScript(kUuid));
    EXPECT_TRUE(store_->IsUuidFree(kUuid));
    EXPECT_FALSE(FileExists(package));
}

TEST_F(PackageUpdate, TwoProcessesInstallingAtOnceBothEndUpInTheStore) {
    // Each round starts two copies of this helper, each importing its own package into the same
    // program and user folders.
    const std::string helper = spine_test::BinDir() + "package_import_helper.exe";
    std::vector<std::string> uuids;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // Including the process id and the round keeps event names distinct between rounds and
        // between test processes running at once.
        const std::string eventName = "package_import_start_" + std::to_string(GetCurrentProcessId()) + "_" +
                                      std::to_string(round);
        // A manual-reset event that starts unsignalled, so one SetEvent releases both helpers
        // together.
        HANDLE start = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
        spine_test::Process helpers[2];
        HANDLE ready[2];
        for (int i = 0; i < 2; ++i) {
            const std::string readyName = eventName + "_ready" + std::to_string(i);
            // Each helper signals its own ready event once it has loaded the store.
            ready[i] = CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
            const std::string uuid = "PROC-" + std::to_string(round) + "-" + std::to_string(i);
            uuids.push_back(uuid);
            std::vector<ZipEntry> entries = {Entry("main.lc", uuid)};
            // Every entry holds the uuid, so each package has 41 entries (main.lc plus 40 data
            // files) whose contents identify which package they came from.
            for (int f = 0; f < 40; ++f) entries.push_back(Entry("data/f" + std::to_string(f) + ".txt", uuid));
            const std::string package = Package(uuid + ".kzsp", entries);
            // Folders without their final backslash: before a closing quotation mark it would
            // escape it.
            const std::string dir = programDir_.substr(0, programDir_.size() - 1);
            const std::string user = userDir().substr(0, userDir().size() - 1);
            // Arguments in order: program folder, user folder, package path, display name, uuid,
            // ready event name, start event name.
            ASSERT_TRUE(helpers[i].Start(helper, "\"" + dir + "\" \"" + user + "\" \"" + package + "\" name" +
                                                     std::to_string(i) + " " + uuid + " " + readyName + " " + eventName));
        }
        // Both have loaded the store (each knows only the scripts before this round); now they
        // import at the same moment.
        EXPECT_EQ(WaitForMultipleObjects(2, ready, TRUE, 60000), WAIT_OBJECT_0);
        SetEvent(start);
        for (auto& process : helpers) {
            // A helper still running after 120 s is killed; its STILL_ACTIVE code then fails the
            // check against 0.
            const DWORD code = process.WaitExit(120000);
            if (code == STILL_ACTIVE) process.Kill();
            EXPECT_EQ(code, 0u);
        }
        CloseHandle(start);
        CloseHandle(ready[0]);
        CloseHandle(ready[1]);
    }
    // Four rounds of two helpers each give eight uuids, and all eight must be in the list after
    // Reopen.
    Reopen();
    EXPECT_EQ(store_->GetScriptList().size(), uuids.size());
    for (const std::string& uuid : uuids) {
        SCOPED_TRACE(uuid);
        EXPECT_FALSE(store_->IsUuidFree(uuid));
        std::vector<zip_test::ReadEntry> entries;
        ASSERT_TRUE(zip_test::ReadZip(scriptDir() + uuid + ".kzsp", &entries));
        EXPECT_EQ(entries.size(), 41u);
        for (const auto& entry : entries) EXPECT_EQ(entry.content, uuid);
    }
    // No import leaves files behind in the temp folder.
    EXPECT_TRUE(import_test::Tree(programDir_ + "temp").empty());
}
