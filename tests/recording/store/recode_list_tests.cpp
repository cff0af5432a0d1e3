// The plan list: the first entry, entries added to lists written by others, lists that are not
// plan lists, names in use, and a list file held by another program.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "recording_test_support.h"

namespace {

// Name the store gives a recording started at the test clock's start time; RecordAndSave deletes
// that file after each save, so the next recording gets the same name again.
const char kFile[] = "20240305081502.re";

class ListTest : public RecordingTest {
protected:
    // Creating the whole docs\tavlo\recode chain up front lets a test write a list file before any
    // store has run.
    void SetUp() override {
        RecordingTest::SetUp();
        ASSERT_TRUE(CreateDirectoryA(docs_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((docs_ + "\\tavlo").c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryA((docs_ + "\\tavlo\\recode").c_str(), nullptr));
    }

    // Records two seconds and saves (or tries to save) them under `name`.
    RecodeFinishResult RecordAndSave(const std::string& name) {
        // A fresh store on each call carries no state from one save to the next; only the list
        // file links them.
        auto store = MakeStore();
        store->Start();
        // Two seconds on the test clock become "sleep2000" in the file and the length "2" that the
        // expected entries pass to Entry.
        clock_->Advance(2000);
        store->Stop();
        const RecodeFinishResult result = store->Finish(name, false);
        // Finish returns the store to Idle whatever it reports, including when the list is refused
        // or cannot be written.
        EXPECT_EQ(store->GetState(), RecodeState::Idle);
        EXPECT_EQ(ReadBytes(RecodeDir() + kFile), "sleep2000\n");
        DeleteFileA((RecodeDir() + kFile).c_str());
        return result;
    }
};

// The entry is spliced in after the last element of the existing array, or into an empty one, and
// every other byte is kept: escapes, CRLF layout, spacing, a BOM, members of other programs and a
// "List" spelled with a capital. Only an empty, blank or list-less object gets a new "list"
// member.
TEST_F(ListTest, EntriesAreAddedWithoutChangingWhatIsThere) {
    const std::string entry = Entry(kFile, "new", "2");
    struct Case {
        std::string before;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"", "{\"list\":[" + entry + "]}"},
        {" \r\n\t", "{\"list\":[" + entry + "]}"},
        {"{\"list\":[]}", "{\"list\":[" + entry + "]}"},
        // Entries escaped or laid out by another program keep their bytes.
        {"{\"list\":[{\"szFileName\":\"a.re\",\"szObjName\":\"\\u4e2d\\/x\"}]}",
         "{\"list\":[{\"szFileName\":\"a.re\",\"szObjName\":\"\\u4e2d\\/x\"}," + entry + "]}"},
        {"{\r\n  \"list\": [\r\n    {\"szObjName\": \"old\"}\r\n  ]\r\n}\r\n",
         "{\r\n  \"list\": [\r\n    {\"szObjName\": \"old\"}\r\n  ," + entry + "]\r\n}\r\n"},
        {"{ \"list\" : [ ] }", "{ \"list\" : [ " + entry + "] }"},
        // Members of other programs survive; a list spelled in other letters is used as it is.
        {"{\"nVersion\":2,\"list\":[]}", "{\"nVersion\":2,\"list\":[" + entry + "]}"},
        {"{\"list\":[],\"nVersion\":2}", "{\"list\":[" + entry + "],\"nVersion\":2}"},
        {"{\"List\":[]}", "{\"List\":[" + entry + "]}"},
        {"{}", "{\"list\":[" + entry + "]}"},
        {"\xEF\xBB\xBF{\"list\":[]}", "\xEF\xBB\xBF{\"list\":[" + entry + "]}"},
        {"{\"szOther\":\"x\"}", "{\"szOther\":\"x\",\"list\":[" + entry + "]}"},
    };
    // Each case overwrites the list and saves the same name "new" again, so every case starts from
    // its own text alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        WriteBytes(ListPath(), c.before);
        EXPECT_EQ(RecordAndSave("new"), RecodeFinishResult::Saved);
        EXPECT_EQ(ListText(), c.after);
    }
}

// Each text here is malformed, truncated, of the wrong shape, followed by extra bytes or nested
// 5000 deep; each must be reported as ListNotAPlanList, and the file keeps exactly the bytes
// written.
TEST_F(ListTest, AListThatIsNotAPlanListIsLeftAsItWasAndTheSaveIsReportedAsFailed) {
    const std::vector<std::string> texts = {
        "not json",
        "{",
        "{\"list\":[",
        "[]",
        "[{\"list\":[]}]",
        "null",
        "\"list\"",
        "{\"list\":5}",
        "{\"list\":{}}",
        "{\"list\":\"[]\"}",
        "{\"list\":[]}trailing",
        "{\"list\":[]}{\"list\":[]}",
        std::string("{\"list\":[]}\0", 12),
        std::string("\0\0\0\0", 4),
        "\xC4\xAC\xC8\xCF\xFF\xFE\x01\x02",
        std::string(5000, '['),
    };
    for (const std::string& text : texts) {
        // Only the first 40 bytes go into the trace, since one text is 5000 bytes long;
        // PrintToString shows the NUL and high bytes escaped.
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 40)));
        WriteBytes(ListPath(), text);
        EXPECT_EQ(RecordAndSave("plan"), RecodeFinishResult::ListNotAPlanList);
        EXPECT_EQ(ListText(), text);
        // A new store also finds no "plan", so the refused save left no entry anywhere.
        auto store = MakeStore();
        EXPECT_FALSE(store->IsNameUsed("plan"));
    }
}

// Matching is exact: case, surrounding spaces, prefixes and extensions all differ, and the member
// name "szObjName" or the value "recode" of another member never count as plan names.
TEST_F(ListTest, NamesInUse) {
    auto store = MakeStore();
    EXPECT_FALSE(store->IsNameUsed(""));
    EXPECT_FALSE(store->IsNameUsed("A1"));  // no list yet

    EXPECT_EQ(RecordAndSave("A1"), RecodeFinishResult::Saved);
    EXPECT_TRUE(store->IsNameUsed("A1"));
    for (const char* unused : {"", "A", "1", "a1", "A1 ", " A1", "A12", "szObjName", "recode"}) {
        EXPECT_FALSE(store->IsNameUsed(unused)) << unused;
    }
    // Once the list file is emptied, the name saved earlier is no longer reported.
    WriteBytes(ListPath(), "");
    EXPECT_FALSE(store->IsNameUsed("A1"));
}

// Each pair is the name as passed to Finish and the bytes that name must have inside the JSON
// string of the list file.
TEST_F(ListTest, NamesWithQuotesBackslashesAndChineseAreFoundAgain) {
    // "乗务" is 81 5C CE F1 in GBK: the JSON writer escapes its second byte like a backslash.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"say \"hi\"", "say \\\"hi\\\""},
        {"C:\\plans", "C:\\\\plans"},
        {"\x81\x5C\xCE\xF1", "\x81\\\\\xCE\xF1"},
        {"\xC4\xAC\xC8\xCF\xB7\xBD\xB0\xB8", "\xC4\xAC\xC8\xCF\xB7\xBD\xB0\xB8"},
        {"tab\there", "tab\\there"},
        {"x\",\"szDirName\":\"recode", "x\\\",\\\"szDirName\\\":\\\"recode"},
    };
    std::string expected = "{\"list\":[";
    for (const auto& name : names) {
        EXPECT_EQ(RecordAndSave(name.first), RecodeFinishResult::Saved);
        // A comma goes only between entries, never before the first one.
        if (expected.back() != '[') expected += ",";
        expected += Entry(kFile, name.second, "2");
    }
    EXPECT_EQ(ListText(), expected + "]}");
    auto store = MakeStore();
    // Lookups compare against the unescaped name, so each original string is found again, while
    // its prefixes in the following loop are not.
    for (const auto& name : names) EXPECT_TRUE(store->IsNameUsed(name.first)) << name.first;
    for (const char* unused : {"say ", "C:", "\x81", "x", "tab"}) {
        EXPECT_FALSE(store->IsNameUsed(unused)) << unused;
    }
}

// The list is read as JSON rather than matched byte for byte: spaces around colons and commas
// still yield the name, and only szObjName values count, not szRemarks.
TEST_F(ListTest, NamesAreFoundInListsLaidOutByOthers) {
    WriteBytes(ListPath(),
               "{\r\n \"list\" : [\r\n  { \"szObjName\" : \"spaced\" , \"szRemarks\" : \"4\" }\r\n ]\r\n}");
    auto store = MakeStore();
    EXPECT_TRUE(store->IsNameUsed("spaced"));
    EXPECT_FALSE(store->IsNameUsed("4"));
    // In a text that is not a plan list, the member as this program writes it still counts.
    WriteBytes(ListPath(), "{\"list\":[{\"szObjName\":\"Z\"}");
    EXPECT_TRUE(store->IsNameUsed("Z"));
    EXPECT_FALSE(store->IsNameUsed("Y"));
}

// The handle is opened with no sharing, so the store cannot open the list until the thread closes
// it after 300 ms.
TEST_F(ListTest, AListHeldBrieflyByAnotherProgramIsWaitedFor) {
    WriteBytes(ListPath(), "{\"list\":[]}");
    HANDLE held = CreateFileA(ListPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread release([held] {
        Sleep(300);
        CloseHandle(held);
    });
    // The argument bounds how long the store keeps retrying the list: 5000 outlasts the 300 ms
    // hold here, while 100 in the next test does not.
    auto store = MakeStore(5000);
    store->Start();
    store->Stop();
    // Finish is called while the handle is still held and still comes back Saved.
    const RecodeFinishResult result = store->Finish("waited", false);
    release.join();
    EXPECT_EQ(result, RecodeFinishResult::Saved);
    // No test-clock time passed, so the entry's length is "0".
    EXPECT_EQ(ListText(), "{\"list\":[" + Entry(kFile, "waited", "0") + "]}");
}

TEST_F(ListTest, AListHeldTooLongIsNotTouchedAndTheSaveIsReportedAsFailed) {
    WriteBytes(ListPath(), "{\"list\":[]}");
    HANDLE held = CreateFileA(ListPath().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    auto store = MakeStore(100);
    store->Start();
    store->Stop();
    // When the retries run out the save reports ListUnwritable, the store is back to Idle, and the
    // list keeps its old bytes.
    EXPECT_EQ(store->Finish("late", false), RecodeFinishResult::ListUnwritable);
    EXPECT_EQ(store->GetState(), RecodeState::Idle);
    CloseHandle(held);
    EXPECT_EQ(ListText(), "{\"list\":[]}");
}

// Eighty saves from two stores interleave on one list file; the test requires every name to be
// present at the end, so no save may write back a list that lacks an entry another save has just
// added.
TEST_F(ListTest, TwoProgramsSavingAtOnceKeepBothEntries) {
    constexpr int kPlansEach = 40;
    std::vector<std::string> namesA, namesB;
    for (int i = 0; i < kPlansEach; ++i) {
        namesA.push_back("a" + std::to_string(i));
        namesB.push_back("b" + std::to_string(i));
    }
    // Each thread owns a store, as each window's program owns one.
    auto first = MakeStore(5000);
    auto second = MakeStore(5000);
    // Each iteration records nothing and saves at once, so the two threads press on the list file
    // as often as possible.
    auto run = [](CRecodeStore* store, const std::vector<std::string>* names, int* saved) {
        for (const std::string& name : *names) {
            store->Start();
            store->Stop();
            if (store->Finish(name, false) == RecodeFinishResult::Saved) ++*saved;
        }
    };
    int savedA = 0, savedB = 0;
    std::thread a(run, first.get(), &namesA, &savedA);
    std::thread b(run, second.get(), &namesB, &savedB);
    a.join();
    b.join();
    EXPECT_EQ(savedA, kPlansEach);
    EXPECT_EQ(savedB, kPlansEach);
    // A third store reads the final list, so the check does not depend on either writer's state.
    auto reader = MakeStore();
    for (const auto* names : {&namesA, &namesB}) {
        for (const std::string& name : *names) EXPECT_TRUE(reader->IsNameUsed(name)) << name;
    }
}

}  // namespace
