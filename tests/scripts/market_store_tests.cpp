// The market download store: its plain formatted file written out by hand, the author written as
// the current account, the merge of the service's answers and who may run a market script.
#include <gtest/gtest.h>

#include "scripts/market_download_store.h"
#include "scripts/script_manager.h"
#include "store_test_support.h"

using namespace store_test;

namespace {

// Pairs a scratch program folder with its users subfolder. Path gives the market store's file
// inside that program's config folder, which the tests read and write byte for byte.
struct MarketFolder {
    explicit MarketFolder(const std::string& name)
        : program(ScratchProgramFolder(name)), users(program + "users\\") {}
    std::string Path() const { return program + "config\\marketdownload.cfg"; }
    std::string program, users;
};

// Builds the AccountSource the store asks for the signed-in account. The account is captured by
// value, so the lambda stays valid after the argument is gone.
MarketDownloadStore::AccountSource Account(const std::string& account) {
    return [account] { return account; };
}

// Fills every member the store writes with fixed values. The introduce text holds quotes, so the
// written file must escape them. The author "someone else" is never what gets written, because the
// store writes the current account in its place. latestVersion is set but does not appear in
// RecordText.
MarketRecord Record(const std::string& id, const std::string& uuid) {
    MarketRecord record;
    record.scriptId = id;
    record.scriptName = "抢购";
    record.installedVersion = "1.2";
    record.latestVersion = "9.9";
    record.introduce = "说明 \"quoted\"";
    record.size = "2MB";
    record.lastUpdateDate = "2026-11-30";
    record.resolution = "720*1280";
    record.phones = "全部";
    record.downloadUrl = "http://h/" + id + ".kzsp";
    record.author = "someone else";
    record.platformType = 2;
    record.uuid = uuid;
    return record;
}

// Gives the exact bytes the store writes for one Record: tab-indented members in a fixed order,
// quotes escaped as \", and platformtype and IsDel as bare numbers. installedVersion goes under
// "scriptversion". The tests join records with ", " inside brackets to match a whole file.
std::string RecordText(const std::string& id, const std::string& uuid, const std::string& author, int isDel) {
    return "{\n"
           "\t\t\"scriptid\":\t\"" +
           id +
           "\",\n"
           "\t\t\"scriptname\":\t\"抢购\",\n"
           "\t\t\"scriptversion\":\t\"1.2\",\n"
           "\t\t\"scriptintroduce\":\t\"说明 \\\"quoted\\\"\",\n"
           "\t\t\"scriptsize\":\t\"2MB\",\n"
           "\t\t\"LastUpdateDate\":\t\"2026-11-30\",\n"
           "\t\t\"scriptresolution\":\t\"720*1280\",\n"
           "\t\t\"phones\":\t\"全部\",\n"
           "\t\t\"downloadurl\":\t\"http://h/" +
           id +
           ".kzsp\",\n"
           "\t\t\"author\":\t\"" +
           author +
           "\",\n"
           "\t\t\"UUID\":\t\"" +
           uuid +
           "\",\n"
           "\t\t\"platformtype\":\t2,\n"
           "\t\t\"IsDel\":\t" +
           std::to_string(isDel) +
           "\n"
           "\t}";
}

}  // namespace

TEST(MarketStore, FileIsFormattedJsonInIdOrderWithTheCurrentAccountAsAuthor) {
    MarketFolder folder("market_write");
    CScriptManager scripts(folder.program, folder.users);
    MarketDownloadStore store(folder.program, scripts, Account("13800000000"));
    store.MarkInstalled(Record("20", "U20"));
    // After one install the file holds just that record, with the author replaced by the store's
    // account and IsDel written as 0.
    EXPECT_EQ("[" + RecordText("20", "U20", "13800000000", 0) + "]", ReadBytes(folder.Path()));

    MarketRecord withdrawn = Record("101", "U101");
    withdrawn.deleted = true;
    store.MarkInstalled(withdrawn);
    EXPECT_EQ("[" + RecordText("101", "U101", "13800000000", 1) + ", " +
                  RecordText("20", "U20", "13800000000", 0) + "]",
              ReadBytes(folder.Path()))
        << "\"101\" sorts before \"20\" byte by byte";

    // The program's own account: never signed in, so the author is written empty.
    MarketDownloadStore unsigned_(folder.program, scripts);
    // This second store loads the file the first one wrote and gets both records back. Saving then
    // shows the author follows whichever account source the saving store has, not the author read
    // from the file.
    ASSERT_TRUE(unsigned_.Save());
    EXPECT_EQ("[" + RecordText("101", "U101", "", 1) + ", " + RecordText("20", "U20", "", 0) + "]",
              ReadBytes(folder.Path()));
}

// Member names are matched in any letter case. The record with no scriptid is dropped.
// "scriptversion" is read into installedVersion, so latestVersion stays empty after a load.
TEST(MarketStore, LoadReadsMembersInAnyCaseAndMarksRecordsInstalled) {
    MarketFolder folder("market_read");
    WriteBytes(
        folder.Path(),
        "[{\"ScriptId\":\"7\",\"ScriptName\":\"n\",\"SCRIPTVERSION\":\"3.1\",\"scriptintroduce\":\"i\","
        "\"ScriptSize\":\"1K\",\"lastupdatedate\":\"d\",\"ScriptResolution\":\"r\",\"Phones\":\"a,b\","
        "\"DownLoadUrl\":\"u\",\"Author\":\"au\",\"uuid\":\"U7\",\"PlatformType\":4,\"isdel\":1},"
        "{\"scriptname\":\"no id\"},"
        "{\"scriptid\":\"8\",\"IsDel\":2}]");
    CScriptManager scripts(folder.program, folder.users);
    MarketDownloadStore store(folder.program, scripts, Account("x"));
    const std::vector<MarketRecord> records = store.GetRecords();
    // Two records come back because the entry holding only "scriptname" has no id and is skipped.
    ASSERT_EQ(2u, records.size());
    const MarketRecord& r = records[0];
    EXPECT_EQ("7", r.scriptId);
    EXPECT_EQ("n", r.scriptName);
    EXPECT_EQ("3.1", r.installedVersion);
    EXPECT_EQ("", r.latestVersion);
    EXPECT_EQ("i", r.introduce);
    EXPECT_EQ("1K", r.size);
    EXPECT_EQ("d", r.lastUpdateDate);
    EXPECT_EQ("r", r.resolution);
    EXPECT_EQ("a,b", r.phones);
    EXPECT_EQ("u", r.downloadUrl);
    EXPECT_EQ("au", r.author);
    EXPECT_EQ("U7", r.uuid);
    EXPECT_EQ(4, r.platformType);
    EXPECT_TRUE(r.deleted);
    // Every loaded record starts as installed and current, since nothing about the latest version
    // is known yet.
    EXPECT_EQ(market_status::kInstalledCurrent, r.status);
    EXPECT_FALSE(records[1].deleted) << "only 1 means deleted";
    EXPECT_FALSE(Exists(folder.Path() + ".damaged")) << "loading never writes";
    EXPECT_TRUE(store.Contains("8"));
    // IsNewer compares the given version with the installed one: "3.1.1" beats "3.1", an equal
    // version does not, and an id the store lacks gives false.
    EXPECT_TRUE(store.IsNewer("7", "3.1.1"));
    EXPECT_FALSE(store.IsNewer("7", "3.1"));
    EXPECT_FALSE(store.IsNewer("unknown", "99"));
}

// The file is hand-written in compact form, so any rewrite is visible as a change of format.
TEST(MarketStore, RemoveRewritesOnlyWhenTheRecordExisted) {
    MarketFolder folder("market_remove");
    const std::string handWritten =
        "[{\"scriptid\":\"1\",\"UUID\":\"U1\"},{\"scriptid\":\"2\",\"UUID\":\"U2\"}]";
    WriteBytes(folder.Path(), handWritten);
    CScriptManager scripts(folder.program, folder.users);
    MarketDownloadStore store(folder.program, scripts, Account("me"));
    store.Remove("3");
    // Removing an unknown id must not touch the file; the compact bytes are still there.
    EXPECT_EQ(handWritten, ReadBytes(folder.Path()));
    store.Remove("1");
    EXPECT_FALSE(store.Contains("1"));
    // Removing a known id rewrites the file in the store's tabbed format, keeping record 2 and
    // dropping U1.
    EXPECT_NE(std::string::npos, ReadBytes(folder.Path()).find("\t\t\"scriptid\":\t\"2\",\n"));
    EXPECT_EQ(std::string::npos, ReadBytes(folder.Path()).find("U1"));
    store.Remove("2");
    EXPECT_FALSE(Exists(folder.Path())) << "no record, no file";
}

// A record with an empty uuid is neither stored nor written. A later install of a stored id keeps
// the first uuid but takes the other members from the new record.
TEST(MarketStore, MarkInstalledKeepsTheStoredUuidAndNeedsOne) {
    MarketFolder folder("market_installed");
    CScriptManager scripts(folder.program, folder.users);
    MarketDownloadStore store(folder.program, scripts, Account("me"));
    store.MarkInstalled(Record("5", ""));
    EXPECT_FALSE(store.Contains("5"));
    EXPECT_FALSE(Exists(folder.Path()));

    store.MarkInstalled(Record("5", "first"));
    MarketRecord again = Record("5", "second");
    again.scriptName = "renamed";
    again.installedVersion = "2.0";
    store.MarkInstalled(again);
    MarketRecord stored;
    ASSERT_TRUE(store.Find("5", stored));
    EXPECT_EQ("first", stored.uuid);
    EXPECT_EQ("renamed", stored.scriptName);
    EXPECT_EQ("2.0", stored.installedVersion);
    // Reinstalling resets the status to installed and current.
    EXPECT_EQ(market_status::kInstalledCurrent, stored.status);
    EXPECT_NE(std::string::npos, ReadBytes(folder.Path()).find("\"renamed\""));
}

TEST(MarketStore, ServiceAnswersSetStatusAndReachTheScriptStoreWhenSomethingChanged) {
    MarketFolder folder("market_apply");
    // The script store's file is written encoded with kScriptKey. It holds one market script (Type
    // 3, WebID 101, version 1.2) that matches the market record below by id and uuid.
    WriteBytes(folder.program + "config\\Script.cfg",
               StoreHexOf(kScriptKey,
                          "[{\"ScriptName\":\"m\",\"FileName\":\"F\",\"UUID\":\"UM\",\"Type\":3,"
                          "\"Version\":\"1.2\",\"WebID\":101}]"));
    WriteBytes(folder.Path(),
               "[{\"scriptid\":\"101\",\"scriptversion\":\"1.2\",\"UUID\":\"UM\",\"IsDel\":0}]");
    // Kept to show at the end that merging service answers never writes the market file.
    const std::string fileBefore = ReadBytes(folder.Path());
    CScriptManager scripts(folder.program, folder.users);
    MarketDownloadStore store(folder.program, scripts, Account("me"));
    // Attaching lets the market store push update information to the script manager when an answer
    // changes a record.
    scripts.AttachMarketStore(&store);

    MarketRecord offered;
    offered.scriptId = "101";
    offered.latestVersion = "1.3";
    offered.downloadUrl = "http://h/101-1.3.kzsp";
    // The latest version 1.3 is above the installed 1.2, giving kInstalledNewer. The script gets
    // updateAvailable, the new version and the download URL.
    store.ApplyServiceList({offered}, false);
    MarketRecord stored;
    ASSERT_TRUE(store.Find("101", stored));
    EXPECT_EQ(market_status::kInstalledNewer, stored.status);
    EXPECT_EQ("1.3", stored.latestVersion);
    ScriptInfo script;
    ASSERT_TRUE(scripts.FindScript("UM", script));
    EXPECT_TRUE(script.updateAvailable);
    EXPECT_EQ("1.3", script.newVersion);
    EXPECT_EQ("http://h/101-1.3.kzsp", script.downloadUrl);

    // Nothing changed: the script store is not told, unless forced.
    scripts.SetUpdateInfo(101, "1.0", "");
    // The same offer again changes nothing in the record, so the script store is not told and
    // updateAvailable stays false. Passing true forces the push anyway.
    store.ApplyServiceList({offered}, false);
    ASSERT_TRUE(scripts.FindScript("UM", script));
    EXPECT_FALSE(script.updateAvailable);
    store.ApplyServiceList({offered}, true);
    ASSERT_TRUE(scripts.FindScript("UM", script));
    EXPECT_TRUE(script.updateAvailable);

    // Withdrawn at the same version: changed, current, unavailable.
    MarketRecord withdrawn = offered;
    // A latest version equal to the installed 1.2 gives kInstalledCurrent. The deleted flag marks
    // the script unavailable and clears its update.
    withdrawn.latestVersion = "1.2";
    withdrawn.deleted = true;
    store.ApplyServiceList({withdrawn}, false);
    ASSERT_TRUE(store.Find("101", stored));
    EXPECT_EQ(market_status::kInstalledCurrent, stored.status);
    EXPECT_TRUE(stored.deleted);
    ASSERT_TRUE(scripts.FindScript("UM", script));
    EXPECT_TRUE(script.unavailable);
    EXPECT_FALSE(script.updateAvailable);

    // An id the store did not know: a record holding only the latest version, nothing saved.
    MarketRecord unknown;
    // An id the store did not have is added in memory with only its latest version and no
    // installed version.
    unknown.scriptId = "555";
    unknown.latestVersion = "2.0";
    store.ApplyServiceList({unknown}, false);
    ASSERT_TRUE(store.Find("555", stored));
    EXPECT_EQ("2.0", stored.latestVersion);
    EXPECT_EQ("", stored.installedVersion);
    EXPECT_EQ(fileBefore, ReadBytes(folder.Path())) << "merging answers saves nothing";
}

// Access rules traced by the cases below. "全部" lets anyone run the script. Otherwise the account
// must equal one comma-separated phone entry exactly ("A11" does not match "A1") or equal the
// author. An unknown id is refused.
TEST(MarketStore, WhoMayRunAMarketScript) {
    MarketFolder folder("market_allowed");
    WriteBytes(folder.Path(),
               "[{\"scriptid\":\"1\",\"phones\":\"全部\",\"author\":\"x\"},"
               "{\"scriptid\":\"2\",\"phones\":\"B,A1\",\"author\":\"x\"},"
               "{\"scriptid\":\"3\",\"phones\":\",,A1,\",\"author\":\"x\"},"
               "{\"scriptid\":\"4\",\"phones\":\"A11,B\",\"author\":\"x\"},"
               "{\"scriptid\":\"5\",\"phones\":\"\",\"author\":\"A1\"},"
               "{\"scriptid\":\"6\",\"phones\":\"a,,b\",\"author\":\"\"},"
               "{\"scriptid\":\"7\",\"phones\":\"a,,b\",\"author\":\"y\"}]");
    CScriptManager scripts(folder.program, folder.users);
    struct Case {
        const char* account;
        const char* id;
        bool allowed;
    };
    // The empty account passes for id 6, whose author is empty, but fails for id 7, whose author
    // is "y". So the empty entry in "a,,b" never matches the empty account.
    const Case cases[] = {
        {"A1", "1", true},  {"A1", "2", true}, {"A1", "3", true}, {"A1", "4", false}, {"A1", "5", true},
        {"A1", "9", false}, {"", "1", true},   {"", "6", true},   {"", "7", false},   {"a", "7", true},
    };
    for (const Case& c : cases) {
        // A new store is built for each case because the account source is fixed when the store is
        // constructed; each one loads the same file.
        MarketDownloadStore store(folder.program, scripts, Account(c.account));
        EXPECT_EQ(c.allowed, store.IsMarketScriptAllowed(c.id))
            << "account \"" << c.account << "\", id " << c.id;
    }
}

TEST(MarketStore, NoVersionCheckStartsWithoutAWindowForMarketResults) {
    MarketFolder folder("market_check");
    WriteBytes(folder.Path(), "[{\"scriptid\":\"1\"}]");
    CScriptManager scripts(folder.program, folder.users);
    MarketDownloadStore store(folder.program, scripts, Account("me"));
    // Both calls return false: one has no ids, the other has ids but no window to report market
    // results to.
    EXPECT_FALSE(store.StartVersionCheck({}));
    EXPECT_FALSE(store.StartVersionCheck({"1", "2"}));
}

TEST(MarketStore, ADamagedFileLoadsWhatItCanAndIsCopiedAsideBeforeItIsReplaced) {
    const std::string damaged[] = {"[{\"scriptid\":\"1\"},{\"scriptid\":\"2\"",      // cut short
                                   std::string("[{\"scriptid\":\"1\"}]\0xyz", 21)};  // a zero byte inside
    for (const std::string& bytes : damaged) {
        MarketFolder folder("market_damaged");
        WriteBytes(folder.Path(), bytes);
        CScriptManager scripts(folder.program, folder.users);
        MarketDownloadStore store(folder.program, scripts, Account("me"));
        // Only the first record survives in both cases: the cut second record is lost, and the
        // bytes after the zero byte are ignored.
        EXPECT_EQ(1u, store.GetRecords().size());
        store.MarkInstalled(Record("3", "U3"));
        // Before the first save replaces the file, the original bytes are copied unchanged beside
        // it with the ".damaged" suffix.
        EXPECT_EQ(bytes, ReadBytes(folder.Path() + ".damaged"));
        const std::string saved = ReadBytes(folder.Path());
        EXPECT_NE(std::string::npos, saved.find("\t\t\"scriptid\":\t\"1\",\n")) << saved;
        EXPECT_NE(std::string::npos, saved.find("\t\t\"scriptid\":\t\"3\",\n")) << saved;
        // Record 2 of the cut file was never loaded, so the rewrite leaves it out.
        EXPECT_EQ(std::string::npos, saved.find("\"2\"")) << saved;
    }
}
