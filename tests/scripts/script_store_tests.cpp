// The script store: the three files byte for byte against texts written out here and enciphered
// with the tests' own Blowfish, element checks, member names in any case, versions, run
// configurations, lookups and update flags.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>

#include "scripts/market_record.h"
#include "scripts/script_manager.h"
#include "store_test_support.h"

using namespace store_test;

namespace {

// UUID-shaped identifiers, used below as both FileName and UUID.
const char kU1[] = "0D6A1B7E-2C11-4F7B-9E51-6B1C2D3E4F50";
const char kU2[] = "9F00AA11-0000-4ABC-8DEF-00000000A0B1";

// Two scripts as the list file holds them, written out by hand.
const std::string kTwoScripts =
    "[{\n"
    "\t\t\"ScriptName\":\t\"采集\",\n"
    "\t\t\"FileName\":\t\"0D6A1B7E-2C11-4F7B-9E51-6B1C2D3E4F50\",\n"
    "\t\t\"UUID\":\t\"0D6A1B7E-2C11-4F7B-9E51-6B1C2D3E4F50\",\n"
    "\t\t\"Type\":\t1,\n"
    "\t\t\"Version\":\t\"1.0.2\",\n"
    "\t\t\"WebID\":\t-1\n"
    "\t}, {\n"
    "\t\t\"ScriptName\":\t\"Market \\\"one\\\"\",\n"
    "\t\t\"FileName\":\t\"9F00AA11-0000-4ABC-8DEF-00000000A0B1\",\n"
    "\t\t\"UUID\":\t\"9F00AA11-0000-4ABC-8DEF-00000000A0B1\",\n"
    "\t\t\"Type\":\t3,\n"
    "\t\t\"Version\":\t\"2.1\",\n"
    "\t\t\"WebID\":\t4711\n"
    "\t}]";

// The index file's text when no index was changed: all three zero, in this member order.
const std::string kZeroIndexes =
    "{\n"
    "\t\"ExecSettingIndex\":\t0,\n"
    "\t\"SortSettingIndex\":\t0,\n"
    "\t\"RunSettingIndex\":\t0\n"
    "}";

// The store's three files all sit in program\config. The user folder is nested under program, so
// one scratch folder holds everything a test touches.
struct StoreFolder {
    explicit StoreFolder(const std::string& name)
        : program(ScratchProgramFolder(name)), users(program + "ProgramData\\Fennix\\") {}
    std::string ListPath() const { return program + "config\\Script.cfg"; }
    std::string ConfigPath() const { return program + "config\\Scriptcfg.cfg"; }
    std::string IndexPath() const { return program + "config\\ScriptData.cfg"; }
    void WriteList(const std::string& json) const { WriteBytes(ListPath(), StoreHexOf(kScriptKey, json)); }
    std::string program, users;
};

}  // namespace

// Ties the hand-written text to HandScriptList, so larger lists built by the helper have the same
// layout. The name keeps its JSON escapes as written.
TEST(ScriptStore, HandTextMatchesTheHelperThatBuildsLargerLists) {
    EXPECT_EQ(kTwoScripts, HandScriptList({{"采集", kU1, kU1, 1, "1.0.2", -1},
                                           {"Market \\\"one\\\"", kU2, kU2, 3, "2.1", 4711}}));
}

// Loading and saving unchanged data must give back the input bytes. Saving also writes the index
// file with zeros. It writes no run-configuration file when none exists, and no .damaged copy for
// a list that read whole.
TEST(ScriptStore, ListFileIsWrittenByteForByte) {
    StoreFolder folder("list_bytes");
    folder.WriteList(kTwoScripts);
    CScriptManager store(folder.program, folder.users);
    ASSERT_EQ(2u, store.GetScriptList().size());

    ASSERT_TRUE(store.SerializationImp());
    EXPECT_EQ(StoreHexOf(kScriptKey, kTwoScripts), ReadBytes(folder.ListPath()));
    EXPECT_EQ(StoreHexOf(kScriptKey, kZeroIndexes), ReadBytes(folder.IndexPath()));
    EXPECT_FALSE(Exists(folder.ConfigPath())) << "no run configuration: no file";
    EXPECT_FALSE(Exists(folder.ListPath() + ".damaged")) << "a whole file needs no copy";
}

// Members are accepted in any order and case, and unknown ones are ignored. A missing WebID reads
// as -1 and a missing Version as "". Both update flags start false.
TEST(ScriptStore, ListFileIsReadWithMembersInAnyOrderAndCase) {
    StoreFolder folder("list_read");
    folder.WriteList(
        "[{\"uuid\":\"U-1\",\"TYPE\":0,\"scriptname\":\"网络\",\"FILENAME\":\"F-1\",\"webid\":12,"
        "\"VERSION\":\"2.0\",\"Extra\":true}, "
        "{\"ScriptName\":\"B\",\"FileName\":\"F-2\",\"UUID\":\"U-2\",\"Type\":2}]");
    CScriptManager store(folder.program, folder.users);
    const std::vector<ScriptInfo> scripts = store.GetScriptList();
    ASSERT_EQ(2u, scripts.size());
    EXPECT_EQ("网络", scripts[0].ScriptName);
    EXPECT_EQ("F-1", scripts[0].FileName);
    EXPECT_EQ("U-1", scripts[0].UUID);
    EXPECT_EQ(0, scripts[0].Type);
    EXPECT_EQ(12, scripts[0].WebID);
    EXPECT_EQ("2.0", scripts[0].Version);
    EXPECT_FALSE(scripts[0].updateAvailable || scripts[0].unavailable);
    EXPECT_EQ(-1, scripts[1].WebID);
    EXPECT_EQ("", scripts[1].Version);
}

TEST(ScriptStore, EachListElementIsCheckedOnItsOwn) {
    struct Case {
        const char* element;
        bool loads;
        int webId;
        const char* version;
    };
    // Rows that fail: no Type, a string Type, a numeric name, a null FileName, no UUID, and
    // elements that are not objects. WebID and Version are optional.
    const Case cases[] = {
        {"{\"ScriptName\":\"S\",\"FileName\":\"F\",\"UUID\":\"X\",\"Type\":1}", true, -1, ""},
        {"{\"ScriptName\":\"S\",\"FileName\":\"F\",\"UUID\":\"X\",\"Type\":1,\"WebID\":5}", true, 5, ""},
        {"{\"ScriptName\":\"S\",\"FileName\":\"F\",\"UUID\":\"X\",\"Type\":1,\"Version\":\"3\"}", true, -1,
         "3"},
        {"{\"ScriptName\":\"S\",\"FileName\":\"F\",\"UUID\":\"X\"}", false, 0, ""},
        {"{\"ScriptName\":\"S\",\"FileName\":\"F\",\"UUID\":\"X\",\"Type\":\"1\"}", false, 0, ""},
        {"{\"ScriptName\":5,\"FileName\":\"F\",\"UUID\":\"X\",\"Type\":1}", false, 0, ""},
        {"{\"ScriptName\":\"S\",\"FileName\":null,\"UUID\":\"X\",\"Type\":1}", false, 0, ""},
        {"{\"ScriptName\":\"S\",\"FileName\":\"F\",\"Type\":1}", false, 0, ""},
        {"7", false, 0, ""},
        {"[]", false, 0, ""},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // Each row gets its own numbered folder, so one row's files cannot reach the next.
        StoreFolder folder("element_" + std::to_string(row++));
        // The case sits between two valid elements, showing that a bad element is dropped alone
        // and its neighbours still load.
        folder.WriteList(
            std::string("[{\"ScriptName\":\"before\",\"FileName\":\"a\",\"UUID\":\"A\",\"Type\":1}, ") +
            c.element + ", {\"ScriptName\":\"after\",\"FileName\":\"b\",\"UUID\":\"B\",\"Type\":0}]");
        CScriptManager store(folder.program, folder.users);
        const std::vector<ScriptInfo> scripts = store.GetScriptList();
        ASSERT_EQ(c.loads ? 3u : 2u, scripts.size());
        EXPECT_EQ("A", scripts.front().UUID);
        EXPECT_EQ("B", scripts.back().UUID);
        if (c.loads) {
            EXPECT_EQ("X", scripts[1].UUID);
            EXPECT_EQ(c.webId, scripts[1].WebID);
            EXPECT_EQ(c.version, scripts[1].Version);
        }
    }
}

// Saving an empty list deletes the file instead of writing "[]". A store started with no file then
// loads empty.
TEST(ScriptStore, AnEmptyListRemovesTheFileAndLoadsEmpty) {
    StoreFolder folder("empty_list");
    folder.WriteList("[]");
    {
        CScriptManager store(folder.program, folder.users);
        EXPECT_TRUE(store.GetScriptList().empty());
        EXPECT_TRUE(store.SerializationImp());
    }
    EXPECT_FALSE(Exists(folder.ListPath()));
    CScriptManager again(folder.program, folder.users);
    EXPECT_TRUE(again.GetScriptList().empty());
}

TEST(ScriptStore, SettingIndexesAreWrittenAndReadInAnyCase) {
    StoreFolder folder("indexes");
    // RemoveDirectoryA removes only an empty folder, so the save below must make the config folder
    // again.
    ASSERT_TRUE(RemoveDirectoryA((folder.program + "config").c_str()));
    {
        CScriptManager store(folder.program, folder.users);
        store.ExecSettingIndex = 2;
        store.RunSettingIndex = 5;
        ASSERT_TRUE(store.SaveSettingIndexes()) << "the config folder is made when missing";
    }
    EXPECT_EQ(
        StoreHexOf(
            kScriptKey,
            "{\n\t\"ExecSettingIndex\":\t2,\n\t\"SortSettingIndex\":\t0,\n\t\"RunSettingIndex\":\t5\n}"),
        ReadBytes(folder.IndexPath()));

    // Names in any case are read. SORTSETTINGINDEX is given as a string, so it is not taken and
    // stays 0.
    WriteBytes(
        folder.IndexPath(),
        StoreHexOf(kScriptKey, "{\"runsettingindex\":7,\"SORTSETTINGINDEX\":\"3\",\"ExecSettingIndex\":1}"));
    CScriptManager store(folder.program, folder.users);
    EXPECT_EQ(1, store.ExecSettingIndex);
    EXPECT_EQ(0, store.SortSettingIndex) << "a text is not a number";
    EXPECT_EQ(7, store.RunSettingIndex);
}

TEST(ScriptStore, VersionComparison) {
    struct Case {
        const char* candidate;
        const char* installed;
        bool newer;
    };
    const Case cases[] = {
        {"1.10", "1.9", true},          {"1.9", "1.10", false},    {"1.0", "1.0.0", false},
        {"1.0.0", "1.0", false},        {"2", "1.99.99.99", true}, {"1.2.3.4.9", "1.2.3.4", false},
        {"1.2.3.5", "1.2.3.4.9", true}, {"1..2", "1.1", true},     {"1.2a", "1.1z", true},
        {"x.1", "0.0.9", true},         {"", "0", false},          {"0.0.0.1", "", true},
        {"10.0", "9.99", true},         {"1.0.0", "1.0.0", false}, {"99999999999999999999", "1", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.newer, IsVersionNewer(c.candidate, c.installed)) << c.candidate << " vs " << c.installed;
    }
}

// Each of the 2000 draws must be 36 characters of upper-case hex digits and dashes, with no repeat
// within the run.
TEST(ScriptStore, NewIdentifiersAre36FileNameCharactersAndNeverRepeat) {
    std::set<std::string> seen;
    for (int i = 0; i < 2000; ++i) {
        const std::string id = NewIdentifier();
        ASSERT_EQ(36u, id.size()) << id;
        EXPECT_EQ(std::string::npos, id.find_first_not_of("0123456789ABCDEF-")) << id;
        EXPECT_TRUE(seen.insert(id).second) << id;
    }
}

// Constructing the store makes the user folder with the hidden attribute set.
TEST(ScriptStore, UserFolderIsMadeHiddenAndNamedFromTheEnvironment) {
    StoreFolder folder("user_folder");
    CScriptManager store(folder.program, folder.users);
    const DWORD attributes = GetFileAttributesA(folder.users.c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(folder.program + "Script\\", store.localScriptDir());

    // GetEnvironmentVariableA returns 0 for an unset variable. The restore at the end then removes
    // the variable again instead of writing an empty one.
    char saved[2][MAX_PATH] = {};
    const DWORD hadData = GetEnvironmentVariableA("ProgramData", saved[0], MAX_PATH);
    const DWORD hadAll = GetEnvironmentVariableA("ALLUSERSPROFILE", saved[1], MAX_PATH);
    SetEnvironmentVariableA("ProgramData", "D:\\Data");
    SetEnvironmentVariableA("ALLUSERSPROFILE", "E:\\All");
    // ProgramData is preferred, ALLUSERSPROFILE is the fallback, and with neither set only the
    // relative folder name is left.
    EXPECT_EQ("D:\\Data\\Fennix\\", DefaultUserScriptDir());
    SetEnvironmentVariableA("ProgramData", nullptr);
    EXPECT_EQ("E:\\All\\Fennix\\", DefaultUserScriptDir());
    SetEnvironmentVariableA("ALLUSERSPROFILE", nullptr);
    EXPECT_EQ("\\Fennix\\", DefaultUserScriptDir());
    SetEnvironmentVariableA("ProgramData", hadData ? saved[0] : nullptr);
    SetEnvironmentVariableA("ALLUSERSPROFILE", hadAll ? saved[1] : nullptr);
}

// UUID lookups are case-sensitive. An unknown id gives an empty name and WebID 0, while a stored
// script without WebID reads -1. The local script (Type 1) resolves under program\Script and the
// market script under users.
TEST(ScriptStore, LookupsAndPaths) {
    StoreFolder folder("lookups");
    folder.WriteList(kTwoScripts);
    CScriptManager store(folder.program, folder.users);

    ScriptInfo found;
    ASSERT_TRUE(store.FindScript(kU2, found));
    EXPECT_EQ(4711, found.WebID);
    EXPECT_FALSE(store.FindScript("0d6a1b7e-2c11-4f7b-9e51-6b1c2d3e4f50", found))
        << "UUIDs compare case-sensitively";
    EXPECT_EQ("采集", store.GetScriptName(kU1));
    EXPECT_EQ("", store.GetScriptName("nobody"));
    EXPECT_EQ(-1, store.GetWebId(kU1));
    EXPECT_EQ(0, store.GetWebId("nobody"));
    EXPECT_FALSE(store.IsUpdateAvailable(kU1));
    EXPECT_FALSE(store.IsUuidFree(kU1));
    EXPECT_TRUE(store.IsUuidFree("nobody"));

    std::vector<std::string> others;
    store.GetOtherScriptNames("采集", others);
    // The other names come back unescaped, and the given name is excluded.
    EXPECT_EQ(std::vector<std::string>{"Market \"one\""}, others);

    std::string package, ui;
    ASSERT_TRUE(store.GetScriptFilePaths(kU1, "", "", package, ui));
    EXPECT_EQ(folder.program + "Script\\" + kU1 + ".kzsp", package);
    EXPECT_EQ(folder.program + "Script\\" + kU1 + ".uip", ui);
    // The two extra arguments are appended to the base name of the UI file only: kU2 with "T7" and
    // "1" gives kU2 + "T71.uip".
    ASSERT_TRUE(store.GetScriptFilePaths(kU2, "T7", "1", package, ui));
    EXPECT_EQ(folder.users + kU2 + ".kzsp", package);
    EXPECT_EQ(folder.users + kU2 + "T71.uip", ui);
    EXPECT_EQ(folder.users + kU2 + ".uip", store.GetPackageUiPath(kU2));
    EXPECT_EQ("", store.GetPackageUiPath("nobody"));
    EXPECT_FALSE(store.GetScriptFilePaths("nobody", "", "", package, ui));
}

TEST(ScriptStore, UpdateFlags) {
    StoreFolder folder("update_flags");
    folder.WriteList(
        "[{\"ScriptName\":\"web\",\"FileName\":\"W7\",\"UUID\":\"U7\",\"Type\":0,\"Version\":\"1.2.0\","
        "\"WebID\":7},"
        "{\"ScriptName\":\"qr\",\"FileName\":\"Q8\",\"UUID\":\"U8\",\"Type\":2,\"Version\":\"1.0\",\"WebID\":"
        "8},"
        "{\"ScriptName\":\"market\",\"FileName\":\"M9\",\"UUID\":\"U9\",\"Type\":3,\"Version\":\"1.0\","
        "\"WebID\":9},"
        "{\"ScriptName\":\"local\",\"FileName\":\"L\",\"UUID\":\"UL\",\"Type\":1,\"Version\":\"1.0\"}]");
    CScriptManager store(folder.program, folder.users);
    ScriptInfo info;

    // MarkUpdate with an empty address sets no flag. With an address it stores the address and new
    // version and raises the flag.
    store.MarkUpdate(7, "", "2.0");
    ASSERT_TRUE(store.FindScript("U7", info));
    EXPECT_FALSE(info.updateAvailable) << "no address, no update";
    store.MarkUpdate(7, "http://host/p.kzsp", "2.0");
    ASSERT_TRUE(store.FindScript("U7", info));
    EXPECT_TRUE(info.updateAvailable);
    EXPECT_EQ("http://host/p.kzsp", info.downloadUrl);
    EXPECT_EQ("2.0", info.newVersion);
    EXPECT_TRUE(store.IsUpdateAvailable("U7"));

    // SetUpdateInfo stores the address either way, but raises the flag only for a newer version:
    // 0.9 against 1.0 does not, 1.0.1 does.
    store.SetUpdateInfo(8, "0.9", "http://host/q");
    ASSERT_TRUE(store.FindScript("U8", info));
    EXPECT_FALSE(info.updateAvailable);
    EXPECT_EQ("http://host/q", info.downloadUrl);
    store.SetUpdateInfo(8, "1.0.1", "http://host/q2");
    ASSERT_TRUE(store.FindScript("U8", info));
    EXPECT_TRUE(info.updateAvailable);

    std::string uuid = "untouched";
    EXPECT_FALSE(store.IsNewerThanInstalled(-1, "9.9", uuid));
    EXPECT_TRUE(store.IsNewerThanInstalled(12345, "0.1", uuid));
    EXPECT_EQ("untouched", uuid);
    EXPECT_FALSE(store.IsNewerThanInstalled(7, "1.2", uuid));
    EXPECT_EQ("U7", uuid);
    EXPECT_TRUE(store.IsNewerThanInstalled(7, "1.2.0.1", uuid));

    // The market script's package files go when the service withdraws it.
    CreateDirectoryA((folder.users).c_str(), nullptr);
    WriteBytes(folder.users + "M9.kzsp", "zip");
    WriteBytes(folder.users + "M9.uip", "ui");
    // Marks U9 unavailable and clears its update flag. The files removed are named by FileName
    // (M9), not UUID, in the user folder.
    store.MarkUnavailable(9);
    ASSERT_TRUE(store.FindScript("U9", info));
    EXPECT_TRUE(info.unavailable);
    EXPECT_FALSE(info.updateAvailable);
    EXPECT_FALSE(Exists(folder.users + "M9.kzsp"));
    EXPECT_FALSE(Exists(folder.users + "M9.uip"));

    // scriptId is matched as a number against WebID: "9" finds U9, clears unavailable and stores
    // the offer. The empty id matches nothing, so UL stays unflagged.
    MarketRecord offered;
    offered.scriptId = "9";
    offered.deleted = false;
    offered.latestVersion = "1.5";
    offered.downloadUrl = "http://host/m9";
    MarketRecord notANumber = offered;
    notANumber.scriptId = "";
    store.ApplyMarketInfo({offered, notANumber});
    ASSERT_TRUE(store.FindScript("U9", info));
    EXPECT_FALSE(info.unavailable);
    EXPECT_TRUE(info.updateAvailable);
    EXPECT_EQ("1.5", info.newVersion);
    EXPECT_EQ("http://host/m9", info.downloadUrl);
    ASSERT_TRUE(store.FindScript("UL", info));
    EXPECT_FALSE(info.updateAvailable) << "an id that is no number matches no script";
}

// An open handle without FILE_SHARE_DELETE stops the package from being deleted. The call then
// reports failure and keeps the UI file, which goes only once the package is gone. Files that are
// already absent count as success.
TEST(ScriptStore, DeletePackageFilesKeepsTheUiFileWhenThePackageStays) {
    StoreFolder folder("delete_files");
    CScriptManager store(folder.program, folder.users);
    CreateDirectoryA(store.localScriptDir().c_str(), nullptr);
    WriteBytes(store.localScriptDir() + "P.kzsp", "zip");
    WriteBytes(store.localScriptDir() + "P.uip", "ui");
    {
        // Held open without delete sharing: the package cannot go.
        HANDLE held = CreateFileA((store.localScriptDir() + "P.kzsp").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        EXPECT_FALSE(store.DeletePackageFiles("P", 1));
        CloseHandle(held);
        EXPECT_TRUE(Exists(store.localScriptDir() + "P.uip"));
    }
    EXPECT_TRUE(store.DeletePackageFiles("P", 1));
    EXPECT_FALSE(Exists(store.localScriptDir() + "P.kzsp"));
    EXPECT_FALSE(Exists(store.localScriptDir() + "P.uip"));
    EXPECT_TRUE(store.DeletePackageFiles("P", 1)) << "nothing there is nothing to keep";
}
