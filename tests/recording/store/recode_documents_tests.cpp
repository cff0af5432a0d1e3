// The process's store over the real Documents folder of this user (the test prefix's).
#include <gtest/gtest.h>

#include <shlobj.h>

#include <cctype>
#include <string>

#include "recording_test_support.h"

namespace {

// Accepts only names of exactly seventeen characters, fourteen decimal digits followed by ".re",
// which is the shape RecodeFileName produces; a wrong length or suffix is rejected before any
// digit is checked.
bool IsRecordingFileName(const std::string& name) {
    if (name.size() != 17 || name.compare(14, 3, ".re") != 0) return false;
    for (int i = 0; i < 14; ++i) {
        // The cast to unsigned char matters because isdigit on a negative char value is undefined,
        // and high bytes from double-byte text would otherwise reach it.
        if (!isdigit(static_cast<unsigned char>(name[i]))) return false;
    }
    return true;
}

// Runs the process-wide singleton against the real Documents folder, so it first notes whether
// tavlo, recode and the list already existed and puts each back at the end.
TEST(DocumentsTest, TheProcessStoreRecordsIntoTheUsersDocumentsFolder) {
    char documents[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents), S_OK);
    const std::string docs = documents;
    const std::string tavlo = docs + "\\tavlo";
    const std::string recodeDir = tavlo + "\\recode\\";
    const std::string listPath = recodeDir + "list";
    const bool hadTavlo = FileExists(tavlo);
    const bool hadRecode = FileExists(recodeDir);
    // ReadBytes yields "<missing>" for an absent file, and the cleanup below uses that value to
    // choose between deleting the list and rewriting its old bytes.
    const std::string listBefore = ReadBytes(listPath);

    CRecodeStore& store = CRecodeStore::GetInstance();
    // Two calls must return the same object, so everything after this line goes through the one
    // store the process owns.
    EXPECT_EQ(&store, &CRecodeStore::GetInstance());
    EXPECT_EQ(store.GetListPath(), listPath);
    ASSERT_EQ(store.GetState(), RecodeState::Idle);

    SYSTEMTIME before{};
    GetLocalTime(&before);
    store.Start();
    const std::string path = store.GetFilePath();
    ASSERT_EQ(path.compare(0, recodeDir.size(), recodeDir), 0) << path;
    const std::string fileName = path.substr(recodeDir.size());
    EXPECT_TRUE(IsRecordingFileName(fileName)) << fileName;
    // Comparing names as strings compares times, because both are fixed-width digit strings; the
    // file's name must be no earlier than the local time read just before Start.
    EXPECT_GE(fileName, RecodeFileName(before));
    store.AddCommand("{\"szFun\":\"FunOnKeyHome\",\"nOrderID\":1,\"recode\":true}");
    Sleep(20);
    store.Stop();
    const std::string recorded = ReadBytes(path);
    // The file opens with a sleep line, and the command is followed directly by the next sleep
    // line, since the store adds no separator after a command.
    EXPECT_EQ(recorded.compare(0, 5, "sleep"), 0) << recorded;
    EXPECT_NE(recorded.find("\n{\"szFun\":\"FunOnKeyHome\",\"nOrderID\":1,\"recode\":true}sleep"),
              std::string::npos)
        << recorded;
    EXPECT_EQ(recorded.back(), '\n');

    // Adding the process id keeps the name apart from any plan already in the user's real list, so
    // IsNameUsed must first report it unused.
    const std::string name = "真实文档方案" + std::to_string(GetCurrentProcessId());
    EXPECT_FALSE(store.IsNameUsed(name));
    EXPECT_EQ(store.Finish(name, false), RecodeFinishResult::Saved);
    EXPECT_TRUE(store.IsNameUsed(name));
    const std::string listAfter = ReadBytes(listPath);
    EXPECT_NE(listAfter.find("{\"szFileName\":\"" + fileName + "\",\"szObjName\":\"" + name +
                             "\",\"szDirName\":\"recode\",\"szRemarks\":\""),
              std::string::npos)
        << listAfter;

    // Leave the user's folder as it was.
    DeleteFileA(path.c_str());
    if (listBefore == "<missing>") {
        DeleteFileA(listPath.c_str());
    } else {
        WriteBytes(listPath, listBefore);
    }
    // The inner folder is removed before the outer one, and each only when the test created it.
    if (!hadRecode) RemoveDirectoryA(recodeDir.c_str());
    if (!hadTavlo) RemoveDirectoryA(tavlo.c_str());
    EXPECT_EQ(ReadBytes(listPath), listBefore);
}

}  // namespace
