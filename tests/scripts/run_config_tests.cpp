// The run configurations of the script store: each with its own copy of the script's UI file,
// its devices, and the configuration file written byte for byte.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>

#include "scripts/script_manager.h"
#include "store_test_support.h"

using namespace store_test;

namespace {

// A store with one local script "U1" (package files "pkg1") and one market script "U2"
// ("pkg2"), each with a package UI file.
struct ConfigFolder {
    // The list is enciphered with kScriptKey and written before any store reads it. Script U1 is
    // Type 1 and its UI file goes under program\Script. Script U2 is Type 3 and its UI file goes
    // under users. Tests can then tell which folder a configuration copied from.
    explicit ConfigFolder(const std::string& name)
        : program(ScratchProgramFolder(name)), users(program + "users\\") {
        WriteBytes(
            program + "config\\Script.cfg",
            StoreHexOf(
                kScriptKey,
                "[{\"ScriptName\":\"one\",\"FileName\":\"pkg1\",\"UUID\":\"U1\",\"Type\":1},"
                "{\"ScriptName\":\"two\",\"FileName\":\"pkg2\",\"UUID\":\"U2\",\"Type\":3,\"WebID\":5}]"));
        // Both folders are made before the UI files are written, because WriteBytes is given full
        // paths inside them.
        CreateDirectoryA((program + "Script").c_str(), nullptr);
        CreateDirectoryA(users.c_str(), nullptr);
        WriteBytes(program + "Script\\pkg1.uip", kUi1);
        WriteBytes(users + "pkg2.uip", kUi2);
    }
    std::string ConfigPath() const { return program + "config\\Scriptcfg.cfg"; }
    std::string program, users;
    // The non-ASCII text lets the copy be checked byte for byte, not only by its ASCII part.
    const std::string kUi1 = "界面:\n{\n文本框:name\n}";
    const std::string kUi2 = "market ui";
};

// The file name part of a run configuration's UI path: what follows the script id.
std::string FileNameOf(const std::string& uiPath, const std::string& folder, const std::string& scriptId) {
    // Checks that the path starts with folder + "Script\" + id and ends in ".uip", then cuts both
    // off. For example, program + "Script\U1ABC.uip" with id "U1" yields "ABC". The checks are
    // EXPECT, so a mismatch still returns a substring to the caller.
    const std::string prefix = folder + "Script\\" + scriptId;
    EXPECT_EQ(0u, uiPath.find(prefix)) << uiPath;
    EXPECT_EQ(".uip", uiPath.substr(uiPath.size() - 4));
    return uiPath.substr(prefix.size(), uiPath.size() - prefix.size() - 4);
}

// The configuration file of script "U1" with the one entry "配置一", written out by hand.
std::string OneConfigFile(const std::string& fileName, const std::string& devices) {
    // Spells out the exact layout expected from the store: tab indentation per level and a tab
    // after each colon, so the comparison is byte for byte. The devices argument is pasted in raw,
    // as JSON array text.
    return "[{\n"
           "\t\t\"scriptid\":\t\"U1\",\n"
           "\t\t\"info\":\t[{\n"
           "\t\t\t\t\"name\":\t\"配置一\",\n"
           "\t\t\t\t\"filename\":\t\"" +
           fileName +
           "\",\n"
           "\t\t\t\t\"device\":\t" +
           devices +
           "\n"
           "\t\t\t}]\n"
           "\t}]";
}

}  // namespace

// A new configuration gets a 36-character file name and a copy of the package's UI file. The
// configuration file is written at once with an empty device array.
TEST(RunConfigs, AddCopiesTheUiFileAndWritesTheTable) {
    ConfigFolder folder("configs_add");
    CScriptManager store(folder.program, folder.users);
    store.AddRunConfig("U1", "配置一");
    ASSERT_EQ(1, store.GetRunConfigCount("U1"));
    const std::string ui = store.GetRunConfigUiPath("U1", "配置一");
    const std::string fileName = FileNameOf(ui, folder.program, "U1");
    EXPECT_EQ(36u, fileName.size());
    EXPECT_EQ(folder.kUi1, ReadBytes(ui)) << "the configuration starts from the package's description";

    EXPECT_EQ(StoreHexOf(kScriptKey, OneConfigFile(fileName, "[]")), ReadBytes(folder.ConfigPath()));

    // Devices given out of order are written sorted by byte value, so the ASCII names come before
    // the multi-byte one. Setting devices also rewrites the file.
    store.SetRunConfigDevices("U1", "配置一", {"dev-b", "dev-a", "设备"});
    EXPECT_EQ(StoreHexOf(kScriptKey, OneConfigFile(fileName, "[\"dev-a\", \"dev-b\", \"设备\"]")),
              ReadBytes(folder.ConfigPath()))
        << "devices in ascending byte order";
}

// Market script U2, whose package UI lives under users, still gets its copy under program\Script.
// Adding to an unknown script creates nothing. Unknown scripts or names give an empty path.
TEST(RunConfigs, EveryScriptTypeKeepsItsConfigurationsInTheLocalFolder) {
    ConfigFolder folder("configs_market");
    CScriptManager store(folder.program, folder.users);
    store.AddRunConfig("U2", "m");
    const std::string ui = store.GetRunConfigUiPath("U2", "m");
    FileNameOf(ui, folder.program, "U2");
    EXPECT_EQ(folder.kUi2, ReadBytes(ui));

    store.AddRunConfig("nobody", "x");
    EXPECT_EQ(0, store.GetRunConfigCount("nobody"));
    EXPECT_EQ("", store.GetRunConfigUiPath("nobody", "x"));
    EXPECT_EQ("", store.GetRunConfigUiPath("U2", "not there"));
}

// Three configurations with overlapping devices: d2 is in both a and b.
TEST(RunConfigs, DevicesOfTheOtherConfigurationsAndTheFirstConfigurationOfADevice) {
    ConfigFolder folder("configs_devices");
    CScriptManager store(folder.program, folder.users);
    store.AddRunConfig("U1", "a");
    store.AddRunConfig("U1", "b");
    store.AddRunConfig("U1", "c");
    store.SetRunConfigDevices("U1", "a", {"d1", "d2"});
    store.SetRunConfigDevices("U1", "b", {"d2", "d3"});
    store.SetRunConfigDevices("U1", "c", {"d4"});

    std::set<std::string> devices = {"kept"};
    // CollectOtherConfigDevices adds into the caller's set without clearing it ("kept" survives)
    // and skips only the named configuration. With an empty name it skips none and yields d1..d4.
    store.CollectOtherConfigDevices("U1", "a", devices);
    EXPECT_EQ((std::set<std::string>{"kept", "d2", "d3", "d4"}), devices);
    devices.clear();
    store.CollectOtherConfigDevices("U1", "", devices);
    EXPECT_EQ((std::set<std::string>{"d1", "d2", "d3", "d4"}), devices);

    // The search runs in insertion order. d2 is held by both a and b, and a is returned. A device
    // held nowhere, or asked of a script without configurations, gives "".
    EXPECT_EQ("a", store.FindRunConfigOfDevice("U1", "d2")) << "the first entry that holds it";
    EXPECT_EQ("c", store.FindRunConfigOfDevice("U1", "d4"));
    EXPECT_EQ("", store.FindRunConfigOfDevice("U1", "d9"));
    EXPECT_EQ("", store.FindRunConfigOfDevice("U2", "d1"));

    std::set<std::string> copy;
    store.GetRunConfigDevices("U1", "b", copy);
    EXPECT_EQ((std::set<std::string>{"d2", "d3"}), copy);
    std::vector<std::string> names;
    // Names come back in the order they were added.
    store.GetRunConfigNames("U1", names);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), names);
}

// Renaming b onto the existing a is refused, and adding a second a is refused too. A rename that
// succeeds changes memory only: the file equals the earlier snapshot until SaveRunConfigs.
// Deleting removes the UI copy and also rewrites the file, as the second reload shows.
TEST(RunConfigs, RenameIsSavedByTheCallerAndDeleteRemovesTheUiFile) {
    ConfigFolder folder("configs_rename");
    CScriptManager store(folder.program, folder.users);
    store.AddRunConfig("U1", "a");
    store.AddRunConfig("U1", "b");
    const std::string uiOfA = store.GetRunConfigUiPath("U1", "a");
    const std::string saved = ReadBytes(folder.ConfigPath());

    store.RenameRunConfig("U1", "b", "a");
    std::vector<std::string> names;
    store.GetRunConfigNames("U1", names);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), names) << "a name stays unique within its script";
    store.AddRunConfig("U1", "a");
    EXPECT_EQ(2, store.GetRunConfigCount("U1"));

    store.RenameRunConfig("U1", "b", "新名");
    EXPECT_EQ(saved, ReadBytes(folder.ConfigPath())) << "renaming alone writes nothing";
    ASSERT_TRUE(store.SaveRunConfigs());
    {
        CScriptManager reloaded(folder.program, folder.users);
        std::vector<std::string> reloadedNames;
        reloaded.GetRunConfigNames("U1", reloadedNames);
        EXPECT_EQ((std::vector<std::string>{"a", "新名"}), reloadedNames);
    }

    store.DeleteRunConfig("U1", "a");
    EXPECT_FALSE(Exists(uiOfA));
    EXPECT_EQ(1, store.GetRunConfigCount("U1"));
    CScriptManager reloaded(folder.program, folder.users);
    EXPECT_EQ(1, reloaded.GetRunConfigCount("U1"));
    EXPECT_EQ("", reloaded.GetRunConfigUiPath("U1", "a"));
}

// Member names match in any case. An element whose scriptid is not a string is dropped whole, and
// an info that is an object adds nothing. A second element for U1 appends after the first one's
// entries. The UI path is program\Script + scriptid + filename + ".uip", so a missing filename
// gives U1.uip. The non-string device 3 is skipped.
TEST(RunConfigs, TheFileIsReadWithMissingMembersLeftEmptyAndBadElementsSkipped) {
    ConfigFolder folder("configs_read");
    WriteBytes(
        folder.ConfigPath(),
        StoreHexOf(kScriptKey,
                   "[{\"SCRIPTID\":\"U1\",\"Info\":[{\"NAME\":\"x\",\"FileName\":\"F1\",\"Device\":[\"d2\","
                   "\"d1\",3]},"
                   "{\"name\":\"no file\"}]},"
                   "{\"scriptid\":7,\"info\":[{\"name\":\"lost\"}]},"
                   "{\"scriptid\":\"U2\",\"info\":{}},"
                   "{\"scriptid\":\"U1\",\"info\":[{\"name\":\"y\",\"filename\":\"F3\",\"device\":[]}]}]"));
    CScriptManager store(folder.program, folder.users);
    std::vector<std::string> names;
    store.GetRunConfigNames("U1", names);
    EXPECT_EQ((std::vector<std::string>{"x", "no file", "y"}), names)
        << "a second element of one script appends";
    EXPECT_EQ(folder.program + "Script\\U1F1.uip", store.GetRunConfigUiPath("U1", "x"));
    EXPECT_EQ(folder.program + "Script\\U1.uip", store.GetRunConfigUiPath("U1", "no file"));
    std::set<std::string> devices;
    store.GetRunConfigDevices("U1", "x", devices);
    EXPECT_EQ((std::set<std::string>{"d1", "d2"}), devices);
    EXPECT_EQ(0, store.GetRunConfigCount("U2"));
}
