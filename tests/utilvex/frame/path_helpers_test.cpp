// Path helpers on drive-letter, slash and UNC paths, and the executable directory.
#include <gtest/gtest.h>

#include "test_support.h"
#include "utilvex/common_operation.h"
#include "utilvex/text_helpers.h"

// GetFileDir keeps the trailing separator and gives an empty text when there is none. It cuts at
// the last backslash if one exists and at the last slash only otherwise.
TEST(PathHelpers, GetFileDirTable) {
    const struct {
        const wchar_t* path;
        const wchar_t* dir;
    } cases[] = {
        {L"C:\\Program Files\\App\\app.exe", L"C:\\Program Files\\App\\"},
        {L"C:\\", L"C:\\"},
        {L"C:app.exe", L""},
        {L"c:/data/sub/file.txt", L"c:/data/sub/"},  // only slashes: up to the last slash
        {L"C:\\data/sub/file.txt", L"C:\\"},         // a backslash wins over later slashes
        {L"\\\\server\\share\\dir\\f.txt", L"\\\\server\\share\\dir\\"},
        {L"//server/share/f.txt", L"//server/share/"},
        {L"file.txt", L""},
        {L"", L""},
        {L"\u4e91\u624b\u673a\\\u65e5\u5fd7.log", L"\u4e91\u624b\u673a\\"},
    };
    for (const auto& c : cases) {
        // The CCommonOperation member and the free function have to agree on every row.
        EXPECT_EQ(CString(c.dir), CCommonOperation::GetFileDir(c.path)) << c.path;
        EXPECT_EQ(CString(c.dir), GetFileDir(c.path)) << c.path;
    }
}

TEST(PathHelpers, GetFileNameTable) {
    const struct {
        const wchar_t* path;
        const wchar_t* name;
    } cases[] = {
        {L"C:\\a\\b.txt", L"b.txt"},
        {L"\\\\server\\share\\f.txt", L"f.txt"},
        {L"C:\\a\\", L""},
        {L"b.txt", L"b.txt"},
        {L"c:/a/b.txt", L"c:/a/b.txt"},  // slashes are not cut here
        {L"", L""},
    };
    // GetFileName cuts only after the last backslash, so a path with a trailing backslash gives an
    // empty name and a slash-only path comes back whole.
    for (const auto& c : cases) EXPECT_EQ(CString(c.name), CCommonOperation::GetFileName(c.path)) << c.path;
}

TEST(PathHelpers, ExecutableDirectoryIsTheHostExecutablesFolder) {
    CString expected = TestExeDirectory().c_str();
    EXPECT_EQ(expected, CCommonOperation::GetExeFileDirectory());
    EXPECT_EQ(expected, GetExeFileDirectory());
    // The executable directory always ends in a backslash, matching TestExeDirectory.
    EXPECT_EQ(L'\\', expected[expected.GetLength() - 1]);
}

TEST(PathHelpers, IsDirectoryTable) {
    std::wstring scratch = MakeScratchFolder(L"isdir");
    std::wstring file = scratch + L"plain.txt";
    // CREATE_ALWAYS makes an empty file, or truncates one left over from an earlier run; the
    // handle is closed at once because only the file's presence matters.
    CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    wchar_t windows[MAX_PATH];
    GetWindowsDirectoryW(windows, MAX_PATH);

    EXPECT_EQ(1, CCommonOperation::IsDirectory(scratch.c_str()));                                // with "\"
    EXPECT_EQ(1, CCommonOperation::IsDirectory(scratch.substr(0, scratch.size() - 1).c_str()));  // without
    EXPECT_EQ(1, CCommonOperation::IsDirectory(windows));
    EXPECT_EQ(1, CCommonOperation::IsDirectory(L"C:\\"));
    EXPECT_EQ(0, CCommonOperation::IsDirectory(file.c_str()));
    EXPECT_EQ(0, CCommonOperation::IsDirectory((scratch + L"absent\\").c_str()));
    // An empty path and a lone backslash are both reported as not being a directory.
    EXPECT_EQ(0, CCommonOperation::IsDirectory(L""));
    EXPECT_EQ(0, CCommonOperation::IsDirectory(L"\\"));
}

TEST(PathHelpers, MakeSureDirPathExistsCreatesParentsOnce) {
    std::wstring scratch = MakeScratchFolder(L"mkdir");
    std::wstring deep = scratch + L"a\\b\\\u65e5\u5fd7\\";
    // The return is 1 when folders were created and 0 when nothing had to be made. The second call
    // on the same path therefore gives 0.
    EXPECT_EQ(1, CCommonOperation::MakeSureDirPathExists(deep.c_str()));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_EQ(0, CCommonOperation::MakeSureDirPathExists(deep.c_str()));  // already there

    // Not ending in a backslash: a file path, whose folder is made (the file is not).
    std::wstring filePath = scratch + L"x\\y\\settings.ini";
    EXPECT_EQ(1, CCommonOperation::MakeSureDirPathExists(filePath.c_str()));
    EXPECT_TRUE(DirectoryExists(scratch + L"x\\y\\"));
    EXPECT_FALSE(FileExists(filePath));
    EXPECT_FALSE(DirectoryExists(filePath));

    EXPECT_EQ(0, CCommonOperation::MakeSureDirPathExists(L""));
    // A bare file name has no folder part, so there is nothing to create and the result is 0.
    EXPECT_EQ(0, CCommonOperation::MakeSureDirPathExists(L"justafile.txt"));  // no folder part
}

TEST(PathHelpers, MakeSureDirPathExistsTakesARelativePathFromTheCurrentFolder) {
    std::wstring scratch = MakeScratchFolder(L"mkrel");
    // This takes the scratch folder's own name. For example, "C:\run\mkrel_42\" loses its trailing
    // backslash and then everything up to the last backslash, leaving "mkrel_42". Because
    // MakeScratchFolder places it under the current directory, the relative path resolves inside
    // it.
    std::wstring name = scratch.substr(0, scratch.size() - 1);
    name = name.substr(name.rfind(L'\\') + 1);
    EXPECT_EQ(1, CCommonOperation::MakeSureDirPathExists((name + L"\\rel\\sub\\").c_str()));
    EXPECT_TRUE(DirectoryExists(scratch + L"rel\\sub\\"));
}

TEST(PathHelpers, MakeSureDirPathExistsFailsUnderAFile) {
    std::wstring scratch = MakeScratchFolder(L"mkfail");
    std::wstring file = scratch + L"blocker";
    CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    // A file named "blocker" sits where a folder is needed, so creation fails with 0 and the file
    // itself is left in place.
    EXPECT_EQ(0, CCommonOperation::MakeSureDirPathExists((file + L"\\sub\\").c_str()));
    EXPECT_TRUE(FileExists(file));
}
