// Installing script packages: real zip packages made here with minizip, imported into a store in a
// scratch program folder; the new package read back with minizip's reader, the boxes of a failed
// import read from the real system boxes, the report seen by the phone connection and the notice
// seen by a window registered as the controller.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "common/controller_window.h"
#include "import_test_support.h"
#include "process_support.h"
#include "scripts/script_manager.h"
#include "scripts/task_manager.h"
#include "zip_maker.h"

using import_test::BoxWatcher;
using import_test::ReadWide;
using import_test::Tree;
using import_test::Wide;
using spine_test::FileExists;
using spine_test::FreshFolder;
using spine_test::ReadWholeFile;
using zip_test::Entry;
using zip_test::ZipEntry;

namespace {

// "图片" and "说明" in GBK (how a Windows tool writes names without the UTF-8 flag) and UTF-8.
const std::string kPictureGbk = "\xCD\xBC\xC6\xAC";
const std::string kPictureUtf8 = "\xE5\x9B\xBE\xE7\x89\x87";
const std::string kNoteUtf8 = "\xE8\xAF\xB4\xE6\x98\x8E";
const std::string kNoteGbk = "\xCB\xB5\xC3\xF7";

// Installed packages are named after this UUID: <uuid>.kzsp, plus <uuid>.uip for the UI file, in
// the script folder.
const char kUuid[] = "0A1B2C3D-0000-4000-8000-00000000AB01";

// Returns the raw stored names in archive order. A read failure is an EXPECT, not an ASSERT, so it
// yields an empty list, and the comparison that follows fails naming the path.
std::vector<std::string> RawNames(const std::string& zip) {
    std::vector<zip_test::ReadEntry> entries;
    EXPECT_TRUE(zip_test::ReadZip(zip, &entries)) << zip;
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.rawName);
    return names;
}

class PackageImport : public import_test::PackageStoreTest {
protected:
    // Imports with a box watcher running; the texts of the boxes shown.
    bool Import(const std::string& package, std::vector<std::string>* boxes, const std::string& uuid = kUuid,
                int type = 1, const std::string& name = "demo") {
        // The watcher is started before the import and stopped right after it, so only boxes shown
        // during this call are collected.
        BoxWatcher watcher;
        // Web id 77 and version "1.2.3" are what the record checks expect back as WebID and
        // Version.
        const bool result = store_->ImportPackage(package, name, uuid, type, false, 77, "1.2.3");
        *boxes = watcher.StopTexts();
        return result;
    }
};

}  // namespace

TEST_F(PackageImport, InstallsALocalPackageWithItsFilesNamesAndRecord) {
    // The controller window is made before the import, so the kScriptListChanged notice sent
    // during it is caught.
    import_test::ControllerWindow controller;
    const std::string package =
        Package("in.kzsp", {Entry("main.lc", "script"), Entry("face.uip", "界面:\n{\n}"), Entry("res/"),
                            Entry("res/a.png", "png"), Entry(kPictureGbk + ".png", "gbk name"),
                            Entry(kNoteUtf8 + ".txt", "utf8 name", true)});
    std::vector<std::string> boxes;
    ASSERT_TRUE(Import(package, &boxes));
    EXPECT_TRUE(boxes.empty());

    // The installed package is named after the UUID, not after the source in.kzsp, and type 1 puts
    // it in the script folder.
    const std::string installed = scriptDir() + kUuid + ".kzsp";
    // Every entry but the UI description, Chinese names in UTF-8 with their flag.
    EXPECT_EQ(RawNames(installed), (std::vector<std::string>{"main.lc", "res/", "res/a.png", kPictureUtf8 + ".png",
                                                              kNoteUtf8 + ".txt"}));
    std::vector<zip_test::ReadEntry> entries;
    ASSERT_TRUE(zip_test::ReadZip(installed, &entries));
    EXPECT_EQ(entries[0].content, "script");
    // entries[3] is the entry written with a GBK name. Its content is unchanged, while its name
    // now comes back in UTF-8 with bit 11, the ZIP UTF-8 flag, set.
    EXPECT_EQ(entries[3].content, "gbk name");
    EXPECT_NE(entries[3].flags & (1u << 11), 0u);
    // face.uip is left out of the package and written beside it as <uuid>.uip with the same bytes.
    EXPECT_EQ(ReadWholeFile(scriptDir() + kUuid + ".uip"), "界面:\n{\n}");
    // The work folder is gone, nothing else was left in temp.
    EXPECT_TRUE(Tree(programDir_ + "temp").empty());

    ScriptInfo record;
    Reopen();
    ASSERT_TRUE(store_->FindScript(kUuid, record));
    EXPECT_EQ(record.ScriptName, "demo");
    EXPECT_EQ(record.FileName, kUuid);
    EXPECT_EQ(record.Type, 1);
    EXPECT_EQ(record.WebID, 77);
    EXPECT_EQ(record.Version, "1.2.3");

    // The phone connection is told on a thread of its own, with a copy of the record.
    const auto reports = connection_->WaitForReports(1);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].action, 0);
    EXPECT_EQ(reports[0].script.UUID, kUuid);
    EXPECT_EQ(reports[0].script.ScriptName, "demo");
    EXPECT_EQ(reports[0].script.Version, "1.2.3");
    EXPECT_NE(reports[0].threadId, GetCurrentThreadId());
    int nonZero = 0;
    // Exactly one kScriptListChanged notice arrives, and the count TakeMessages leaves in nonZero
    // is 0.
    EXPECT_EQ(controller.TakeMessages(kScriptListChanged, &nonZero), 1);
    EXPECT_EQ(nonZero, 0);
}

TEST_F(PackageImport, PackageFolderFollowsTheType) {
    // The user script folder exists from the store's start and is hidden.
    const DWORD attributes = GetFileAttributesA(userDir().c_str());
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    const std::string package = Package("t.kzsp", {Entry("main.lc"), Entry("t.uip", "ui")});
    const struct {
        int type;
        std::string folder;
    } cases[] = {{0, userDir()}, {1, scriptDir()}, {2, userDir()}, {3, userDir()}};
    for (const auto& c : cases) {
        // Each type gets its own UUID (TYPE-0 to TYPE-3), so one install never replaces another.
        const std::string uuid = "TYPE-" + std::to_string(c.type);
        std::vector<std::string> boxes;
        ASSERT_TRUE(Import(package, &boxes, uuid, c.type));
        EXPECT_TRUE(FileExists(c.folder + uuid + ".kzsp")) << c.type;
        EXPECT_EQ(ReadWholeFile(c.folder + uuid + ".uip"), "ui") << c.type;
        const std::string other = c.folder == userDir() ? scriptDir() : userDir();
        EXPECT_FALSE(FileExists(other + uuid + ".kzsp")) << c.type;
    }
}

TEST_F(PackageImport, UiDescriptionFromUipOrFramedUiWithUipWinning) {
    const struct {
        const char* title;
        std::vector<ZipEntry> entries;
        std::string ui;                      // the installed UI file; "<missing>" for none
        std::vector<std::string> packed;     // the new package's names
    } cases[] = {
        {"ui then uip", {Entry("main.lc"), Entry("old.ui", "OLD"), Entry("new.uip", "NEW")}, "NEW", {"main.lc"}},
        {"uip then ui", {Entry("main.lc"), Entry("new.uip", "NEW"), Entry("old.ui", "OLD")}, "NEW", {"main.lc"}},
        {"ui alone", {Entry("a.txt", "t"), Entry("face.ui", "tab:{\n}"), Entry("main.lc")},
         "界面:\n{\ntab:{\n}\n}", {"a.txt", "main.lc"}},
        {"two ui", {Entry("main.lc"), Entry("one.ui", "ONE"), Entry("two.ui", "TWO")}, "界面:\n{\nONE\n}", {"main.lc"}},
        {"two uip", {Entry("main.lc"), Entry("one.uip", "ONE"), Entry("two.uip", "TWO")}, "TWO", {"main.lc"}},
        {"in a folder", {Entry("main.lc"), Entry("cfg/" + kNoteUtf8 + ".uip", "DEEP", true)}, "DEEP", {"main.lc"}},
        {"case counts", {Entry("main.lc"), Entry("face.UIP", "U"), Entry("b.LC", "L")}, "<missing>",
         {"main.lc", "face.UIP", "b.LC"}},
        {"none", {Entry("main.lc")}, "<missing>", {"main.lc"}},
    };
    // The rows show how the UI file is chosen: a .uip wins over a .ui in either order, and a lone
    // .ui is wrapped in the frame shown. Of two .ui files the first is used, of two .uip files the
    // last. A .uip in a subfolder counts. Extensions match only in lower case, so face.UIP and
    // b.LC stay in the package and no UI file is made. Every .ui or .uip file, chosen or not, is
    // left out of the package.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // A UI file of an earlier install is replaced, or removed when the package has none.
        spine_test::WriteWholeFile(scriptDir() + kUuid + ".uip", "earlier");
        std::vector<std::string> boxes;
        ASSERT_TRUE(Import(Package("ui.kzsp", c.entries), &boxes));
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(ReadWide(Wide(scriptDir() + kUuid + ".uip")), c.ui);
        EXPECT_EQ(RawNames(scriptDir() + kUuid + ".kzsp"), c.packed);
        // Each round builds its package under the same name, so the previous one is deleted before
        // the next.
        DeleteFileA((programDir_ + "ui.kzsp").c_str());
    }
}

TEST_F(PackageImport, RefusedPackagesShowTheirBoxAndLeaveNothing) {
    spine_test::WriteWholeFile(programDir_ + "text.kzsp", "no zip");
    ASSERT_TRUE(zip_test::MakeZeroBomb(programDir_ + "bomb.kzsp", "zeros.bin", 100ull << 20, {Entry("main.lc")}));
    // The first box text is expected when the package is no archive, is missing or has no .lc
    // entry (A.LC does not count). The second is expected when extraction refuses a name and for
    // the zero bomb.
    const struct {
        std::string package;
        std::string box;
    } cases[] = {
        {Package("nolc.kzsp", {Entry("a.txt"), Entry("face.uip"), Entry("A.LC")}), "kzsp文件不合法"},
        {programDir_ + "text.kzsp", "kzsp文件不合法"},
        {programDir_ + "missing.kzsp", "kzsp文件不合法"},
        {Package("dots.kzsp", {Entry("main.lc"), Entry("../escaped.txt")}), "解压kzsp文件失败"},
        {Package("drive.kzsp", {Entry("main.lc"), Entry("C:\\escaped.txt")}), "解压kzsp文件失败"},
        {Package("root.kzsp", {Entry("main.lc"), Entry("\\escaped.txt")}), "解压kzsp文件失败"},
        {Package("long.kzsp", {Entry("main.lc"), Entry(std::string(270, 'L') + ".txt")}), "解压kzsp文件失败"},
        {programDir_ + "bomb.kzsp", "解压kzsp文件失败"},
    };
    import_test::ControllerWindow controller;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package);
        BoxWatcher watcher;
        EXPECT_FALSE(store_->ImportPackage(c.package, "bad", kUuid, 1, false, -1, "1"));
        const std::vector<import_test::SeenBox> boxes = watcher.Stop();
        // Each refusal shows exactly one box, with no owner window and the stop icon.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.box);
        EXPECT_FALSE(boxes[0].hasOwner);
        EXPECT_TRUE(boxes[0].stopIcon);
        // Nothing may remain: temp and the script folder stay empty, none of the escaped.txt
        // targets exist and the UUID stays unused.
        EXPECT_TRUE(Tree(programDir_ + "temp").empty());
        EXPECT_TRUE(Tree(scriptDir()).empty());
        EXPECT_FALSE(FileExists(programDir_ + "escaped.txt"));
        EXPECT_FALSE(FileExists(programDir_ + "temp\\escaped.txt"));
        EXPECT_FALSE(FileExists("C:\\escaped.txt"));
        EXPECT_TRUE(store_->IsUuidFree(kUuid));
    }
    // No refused import writes the store's config file, and no list-changed notice is sent.
    EXPECT_FALSE(FileExists(programDir_ + "config\\Script.cfg"));
    EXPECT_EQ(controller.TakeMessages(kScriptListChanged), 0);
}

TEST_F(PackageImport, PackageThatCannotBeWrittenShowsTheImportBox) {
    // A target path too long for the file calls: the new package cannot be written.
    const std::string uuid(260, 'U');
    BoxWatcher watcher;
    EXPECT_FALSE(store_->ImportPackage(Package("p.kzsp", {Entry("main.lc")}), "n", uuid, 1, false, -1, "1"));
    // Only the import-failed box is shown; temp is still cleaned and no record is kept.
    EXPECT_EQ(watcher.StopTexts(), std::vector<std::string>{"导入kzsp失败"});
    EXPECT_TRUE(Tree(programDir_ + "temp").empty());
    EXPECT_TRUE(store_->IsUuidFree(uuid));
}

TEST_F(PackageImport, PackageInUseStopsSilently) {
    CreateDirectoryA(scriptDir().c_str(), nullptr);
    const std::string target = scriptDir() + kUuid + ".kzsp";
    spine_test::WriteWholeFile(target, "in use");
    // The target is held open sharing only reads, so it can be neither replaced nor deleted while
    // the import runs.
    HANDLE held = CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::vector<std::string> boxes;
    EXPECT_FALSE(Import(Package("p.kzsp", {Entry("main.lc")}), &boxes));
    CloseHandle(held);
    // The import fails with no box, and the old package keeps its content.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadWholeFile(target), "in use");
    EXPECT_TRUE(Tree(programDir_ + "temp").empty());
    EXPECT_TRUE(store_->IsUuidFree(kUuid));
}

TEST_F(PackageImport, LockedUiFileIsWaitedForWithTheInjectedClock) {
    CreateDirectoryA(scriptDir().c_str(), nullptr);
    const std::string targetUi = scriptDir() + kUuid + ".uip";
    spine_test::WriteWholeFile(targetUi, "old");
    HANDLE held = CreateFileA(targetUi.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::vector<DWORD> waits;
    // The other program lets go during the third pause.
    store_->SetLockedFileWait([&](DWORD ms) {
        waits.push_back(ms);
        if (waits.size() == 3) CloseHandle(held);
    });
    std::vector<std::string> boxes;
    EXPECT_TRUE(Import(Package("p.kzsp", {Entry("main.lc"), Entry("n.uip", "new")}), &boxes));
    EXPECT_EQ(waits, (std::vector<DWORD>{1000, 1000, 1000}));
    EXPECT_EQ(ReadWholeFile(targetUi), "new");

    // One that never lets go: 100 more tries, then the import fails without a box or a record.
    const std::string uuid2 = "LOCKED-FOR-GOOD";
    const std::string targetUi2 = scriptDir() + uuid2 + ".uip";
    spine_test::WriteWholeFile(targetUi2, "old");
    held = CreateFileA(targetUi2.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    waits.clear();
    // This wait only records, so the handle stays held for the whole import and is closed after
    // it.
    store_->SetLockedFileWait([&](DWORD ms) { waits.push_back(ms); });
    EXPECT_FALSE(Import(Package("p2.kzsp", {Entry("main.lc"), Entry("n.uip", "new")}), &boxes, uuid2));
    CloseHandle(held);
    // The import must pause exactly 100 times, and the old UI file keeps its content.
    EXPECT_EQ(waits.size(), 100u);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadWholeFile(targetUi2), "old");
    EXPECT_TRUE(store_->IsUuidFree(uuid2));
    EXPECT_TRUE(Tree(programDir_ + "temp").empty());
}

TEST_F(PackageImport, WorkFolderStaysInsideTempWhateverTheScriptName) {
    // Names with parent steps, a drive, a colon, a device name, dots, a slash and the empty name
    // must not move the work folder out of temp.
    const char* const names[] = {"..\\..\\escape", "C:\\abs", "a:b", "../up", "CON", "...", "脚本/名", ""};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::vector<std::wstring> seen;
        // While the import waits for the UI file, the work folder is there to be seen.
        CreateDirectoryA(scriptDir().c_str(), nullptr);
        const std::string targetUi = scriptDir() + kUuid + ".uip";
        spine_test::WriteWholeFile(targetUi, "old");
        HANDLE held = CreateFileA(targetUi.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        // The wait snapshots the program folder while the import still has its work folder, then
        // releases the UI file so the import can finish.
        store_->SetLockedFileWait([&](DWORD) {
            seen = Tree(programDir_);
            CloseHandle(held);
        });
        std::vector<std::string> boxes;
        ASSERT_TRUE(Import(Package("w.kzsp", {Entry("main.lc"), Entry("w.uip")}), &boxes, kUuid, 1, name));
        // Below the program folder only the package, the store's folders and one folder in temp.
        std::vector<std::wstring> top;
        std::wstring work;
        for (const std::wstring& entry : seen) {
            // Top-level entries are those without a backslash; config is left out of the
            // comparison.
            if (entry.find(L'\\') == std::wstring::npos && entry != L"config") top.push_back(entry);
            if (entry.compare(0, 5, L"temp\\") == 0 && entry.find(L'\\', 5) == std::wstring::npos) work = entry;
        }
        EXPECT_EQ(top, (std::vector<std::wstring>{L"ProgramData", L"Script", L"temp", L"w.kzsp"}));
        EXPECT_FALSE(work.empty());
        // main.lc extracted into that folder shows it was the one the import used.
        EXPECT_TRUE(std::find(seen.begin(), seen.end(), work + L"\\main.lc") != seen.end());
        EXPECT_TRUE(Tree(programDir_ + "temp").empty());
        DeleteFileA((programDir_ + "w.kzsp").c_str());
    }
}

TEST_F(PackageImport, TenThousandEntriesInstallWhole) {
    std::vector<ZipEntry> entries = {Entry("main.lc", "main")};
    for (int i = 0; i < 10000; ++i) {
        // i / 100 spreads the files over lib/0 to lib/99, 100 in each; i = 9999 gives
        // lib/99/m9999.js.
        ZipEntry entry = Entry("lib/" + std::to_string(i / 100) + "/m" + std::to_string(i) + ".js", std::to_string(i));
        entry.deflate = false;
        entries.push_back(entry);
    }
    std::vector<std::string> boxes;
    ASSERT_TRUE(Import(Package("many.kzsp", entries), &boxes));
    std::vector<zip_test::ReadEntry> read;
    ASSERT_TRUE(zip_test::ReadZip(scriptDir() + kUuid + ".kzsp", &read));
    ASSERT_EQ(read.size(), 10001u);
    // The last of the 10,001 entries read is the last one packed, so the import keeps the order of
    // entries.
    EXPECT_EQ(read[10000].rawName, "lib/99/m9999.js");
    EXPECT_EQ(read[10000].content, "9999");
    EXPECT_TRUE(Tree(programDir_ + "temp").empty());
}
