// Folder operations, searches and tree copies through utilvex.dll, on real folders.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>

#include "folders_test_support.h"
#include "utilvex/file_operation.h"

namespace {

// base\name with `depth` nested Chinese-named folders; returns the deepest folder.
std::wstring DeepFolder(const std::wstring& base, int depth) {
    std::wstring path = base;
    for (int i = 0; i < depth; ++i) path += L"层" + std::to_wstring(i) + L"\\";
    MakeFolders(path.substr(0, path.size() - 1));
    return path;
}

TEST(Folders, TreeCopyKeepsEveryByteAtAnyDepthAndLeavesTheSourceAlone) {
    const std::wstring root = MakeScratchFolder(L"treecopy");
    // The source ends in a backslash and the target does not, so every target path below is joined
    // with an explicit backslash.
    const std::wstring source = root + L"源\\", target = root + L"目标\\a\\b";
    const std::wstring deep = DeepFolder(source, 25);
    const std::wstring deepRelative = deep.substr(source.size());
    ASSERT_TRUE(WriteBytes(source + L"说明.txt", "readme"));
    ASSERT_TRUE(WriteBytes(deep + L"深.bin", std::string("\0\1\2\xff", 4)));
    ASSERT_TRUE(WriteBytes(source + L"只读.txt", "read-only source"));
    SetFileAttributesW((source + L"只读.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    // A read-only copy from before is replaced.
    MakeFolders(target);
    // A read-only file already in the target with other content: the copy must overwrite it and
    // leave it writable, while the source's read-only attribute stays as it was.
    ASSERT_TRUE(WriteBytes(target + L"\\只读.txt", "old"));
    SetFileAttributesW((target + L"\\只读.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(CopyDirectoryFiles(source.c_str(), target.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(target + L"\\说明.txt"), "readme");
    EXPECT_EQ(ReadFileBytes(target + L"\\" + deepRelative + L"深.bin"), std::string("\0\1\2\xff", 4));
    EXPECT_EQ(ReadFileBytes(target + L"\\只读.txt"), "read-only source");
    EXPECT_FALSE(GetFileAttributesW((target + L"\\只读.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(GetFileAttributesW((source + L"只读.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW((source + L"只读.txt").c_str(), FILE_ATTRIBUTE_NORMAL);

    std::vector<CString> copied;
    // Three files are expected: 说明.txt, 深.bin and 只读.txt. The old 只读.txt was replaced, not added
    // beside, and folders are not counted.
    GetDirectoryAllFilePath(target.c_str(), copied);
    EXPECT_EQ(copied.size(), 3u);
    // An empty source path is a failure, 0, not a copy of anything.
    EXPECT_EQ(CopyDirectoryFiles(L"", target.c_str()), 0);
}

TEST(Folders, ShellCopyMoveAndDeleteWithoutAsking) {
    const std::wstring root = MakeScratchFolder(L"shellops");
    ASSERT_TRUE(WriteBytes(DeepFolder(root + L"源\\", 3) + L"文件.txt", "content"));
    ASSERT_TRUE(WriteBytes(root + L"源\\top.txt", "top"));

    // The contents of 源 land directly in 副本: the next line finds 层0 under 副本, not under 副本\源.
    EXPECT_EQ(CFileOperation::CopyFolder((root + L"源\\").c_str(), (root + L"副本").c_str()), 1);
    EXPECT_EQ(ReadFileBytes(root + L"副本\\层0\\层1\\层2\\文件.txt"), "content");
    EXPECT_EQ(ReadFileBytes(root + L"源\\top.txt"), "top");
    // The destination is written with a forward slash, and the moved folder is still found at 移动
    // with backslashes.
    EXPECT_EQ(CFileOperation::MoveFolder((root + L"副本").c_str(), (root + L"移动/").c_str()), 1);
    EXPECT_FALSE(DirectoryExists(root + L"副本"));
    EXPECT_EQ(ReadFileBytes(root + L"移动\\top.txt"), "top");
    EXPECT_EQ(CFileOperation::DeleteFolder((root + L"移动\\").c_str()), 1);
    EXPECT_FALSE(DirectoryExists(root + L"移动"));
    // Deleting a folder that does not exist reports 0, as does copying from an empty path.
    EXPECT_EQ(CFileOperation::DeleteFolder((root + L"不存在").c_str()), 0);
    EXPECT_EQ(CFileOperation::CopyFolder(L"", (root + L"x").c_str()), 0);
}

TEST(Folders, ExistenceSizesAndFoldersThatCannotBeOpened) {
    const std::wstring root = MakeScratchFolder(L"facts");
    ASSERT_TRUE(WriteBytes(root + L"f.bin", std::string(12345, 'x')));
    // CheckFolderIsExist answers 1 for a plain file as well as for a folder; only a missing path
    // gives 0.
    EXPECT_EQ(CFileOperation::CheckFolderIsExist((root + L"f.bin").c_str()), 1);
    EXPECT_EQ(CFileOperation::CheckFolderIsExist(root.c_str()), 1);
    EXPECT_EQ(CFileOperation::CheckFolderIsExist((root + L"none").c_str()), 0);
    unsigned __int64 size = 0;
    EXPECT_EQ(CFileOperation::GetFileSize((root + L"f.bin").c_str(), size), 1);
    EXPECT_EQ(size, 12345u);
    EXPECT_EQ(CFileOperation::GetFileSize((root + L"none").c_str(), size), 0);
    // A folder with any attribute beside "directory" (here hidden, which is what a dot name is
    // under Wine) is not opened; an ordinary one would open a browser window, so none is tried.
    MakeFolders(root + L".隐藏");
    ASSERT_NE(GetFileAttributesW((root + L".隐藏").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(CFileOperation::OpenFolder((root + L".隐藏").c_str()), 0);
    // A file and a missing path are refused just like the hidden folder.
    EXPECT_EQ(CFileOperation::OpenFolder((root + L"f.bin").c_str()), 0);
    EXPECT_EQ(CFileOperation::OpenFolder((root + L"none").c_str()), 0);
}

TEST(FolderSearch, DirectSubfoldersAsFullPathsWithoutDotNames) {
    const std::wstring root = MakeScratchFolder(L"dirs");
    // .hidden must be left out of the result, and file.txt too because it is no folder.
    for (const wchar_t* name : {L"b", L"a", L"中文", L".hidden"}) MakeFolders(root + name);
    ASSERT_TRUE(WriteBytes(root + L"file.txt", "x"));
    // Results are full paths, each ending in a backslash.
    const std::set<std::wstring> expected = {root + L"a\\", root + L"b\\", root + L"中文\\"};
    EXPECT_EQ(AsSet(CFindDirectory::FindDirs(root.c_str())), expected);
    const std::wstring noSlash = root.substr(0, root.size() - 1);
    // The same set is returned whether or not the given folder ends in a backslash.
    EXPECT_EQ(AsSet(CFindDirectory::FindDirs(noSlash.c_str())), expected);
    EXPECT_TRUE(CFindDirectory::FindDirs((root + L"none").c_str()).empty());
    // A drive root is joined without a second backslash.
    bool windows = false;
    for (const CString& dir : CFindDirectory::FindDirs(L"C:\\"))
        windows |= dir.CompareNoCase(L"C:\\windows\\") == 0;
    EXPECT_TRUE(windows);
}

TEST(FolderSearch, EveryFolderBelowChildrenBeforeTheDeeperLevelsOfEach) {
    const std::wstring root = MakeScratchFolder(L"alldirs");
    MakeFolders(root + L"x\\x1\\x11");
    MakeFolders(root + L"y\\y1");
    // The list starts with an entry, so FindDirectoryAll is shown to append to it rather than
    // clear it.
    std::vector<CString> all = {L"kept"};
    FindDirectoryAll(root.c_str(), all);
    std::vector<std::wstring> got;
    for (const CString& dir : all) got.push_back(dir.GetString());
    const std::wstring x = root + L"x\\", y = root + L"y\\";
    // All direct children come first, then each child's whole subtree in the children's order; the
    // order of x and y themselves is not fixed, so both orders are accepted.
    const std::vector<std::wstring> xFirst = {L"kept", x, y, x + L"x1\\", x + L"x1\\x11\\", y + L"y1\\"};
    const std::vector<std::wstring> yFirst = {L"kept", y, x, y + L"y1\\", x + L"x1\\", x + L"x1\\x11\\"};
    EXPECT_TRUE(got == xFirst || got == yFirst) << got.size();
}

// Counts what it is given and says 7 for each: the search ignores the action's results.
class CountingAction : public CFindFile::IDealWithFile {
public:
    // Full paths and bare names go into separate sets, so a name seen in two folders still counts
    // twice in seen.
    int OnFile(const CString& fullPath, const CString& fileName) override {
        seen.insert(fullPath.GetString());
        names.insert(fileName.GetString());
        return 7;
    }
    std::set<std::wstring> seen, names;
};

TEST(FolderSearch, ExtensionsEndTheNameAndTheActionIsPluggable) {
    const std::wstring root = MakeScratchFolder(L"files");
    MakeFolders(root + L"sub\\深");
    MakeFolders(root + L".skip");
    for (const wchar_t* name : {L"a.txt", L"C.TXT", L"a.txt.bak", L"b.txt1", L"sub\\log_a.txt",
                                L"sub\\深\\日志.Txt", L".dot.txt", L".skip\\a.txt", L"sub\\readme"})
        ASSERT_TRUE(WriteBytes(root + name, "x"));

    // An upper-case filter still finds a.txt and 日志.Txt, so the extension is compared without
    // case. It must end the name, which drops a.txt.bak and b.txt1. The empty name filter keeps
    // every such file. The dot-named file and everything under .skip are skipped. The caller
    // deletes the returned object.
    CFindFile::CDealWithFileIsExist* all = CFindFile::IsExist(root.c_str(), L".TXT", L"");
    ASSERT_NE(all, nullptr);
    // found is 1 for any number of matches; the matches list holds each one.
    EXPECT_EQ(all->found, 1);
    const std::set<std::wstring> txt = {root + L"a.txt", root + L"C.TXT", root + L"sub\\log_a.txt",
                                        root + L"sub\\深\\日志.Txt"};
    EXPECT_EQ(AsSet(all->matches), txt);
    delete all;

    // With the name filter "a", a.txt and log_a.txt stay while C.TXT and 日志.Txt go.
    CFindFile::CDealWithFileIsExist* named = CFindFile::IsExist(root.c_str(), L".txt", L"a");
    EXPECT_EQ(AsSet(named->matches), std::set<std::wstring>({root + L"a.txt", root + L"sub\\log_a.txt"}));
    delete named;
    CFindFile::CDealWithFileIsExist* none = CFindFile::IsExist(root.c_str(), L".txt", L"zzz");
    // Without a match an object is still returned, with found 0 and an empty list.
    EXPECT_EQ(none->found, 0);
    EXPECT_TRUE(none->matches.empty());
    delete none;

    CountingAction counting;
    // A null extension puts no filter on the search, so every file not under a dot name reaches
    // the action.
    CFindFile::FindInAll(root.c_str(), nullptr, counting);
    // a.txt, C.TXT, a.txt.bak, b.txt1, log_a.txt, 日志.Txt and readme: everything but the dot names
    EXPECT_EQ(counting.seen.size(), 7u);
    EXPECT_EQ(counting.names.count(L"readme"), 1u);
    EXPECT_EQ(counting.names.count(L".dot.txt"), 0u);
}

}  // namespace
