// MakeFolderTree and RemoveFolderTree: creating nested folders, removing them, what they refuse.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>

#include "common/folder_tree.h"
#include "common/program_dir.h"

namespace {

std::string WorkDir() {
    char cwd[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, cwd);
    return cwd;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

TEST(FolderTree, CreatesMissingParentsAndAcceptsExistingFolders) {
    const std::string base = WorkDir() + "\\tree" + std::to_string(GetTickCount64());
    struct Case {
        std::string path;
        bool result;
    };
    const Case cases[] = {
        {base + "\\a\\b\\c", true},
        {base + "\\a\\b\\c", true},  // exists already
        {base + "\\x\\y\\", true},   // a trailing backslash
        {base + "\\中文\\表", true},
        {base + "/s1/s2", true},          // slashes as separators
        {base + "\\资料乗\\子乗", true},  // names ending in 乗 (0x81 0x5C)
        {"C:\\", false},
        {"C:", false},
        {"ab", false},
        {"", false},
        {"bad|name", false},            // cannot be made and has no parent to make first
        {"X:\\nodrive\\below", false},  // no such drive
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeFolderTree(c.path), c.result) << c.path;
        if (c.result) {
            EXPECT_TRUE(IsFolder(c.path)) << c.path;
        }
    }
}

TEST(FolderTree, FileInTheWayFails) {
    const std::string base = WorkDir() + "\\treefile" + std::to_string(GetTickCount64());
    ASSERT_TRUE(MakeFolderTree(base));
    std::ofstream(base + "\\plain").put('x');
    EXPECT_FALSE(MakeFolderTree(base + "\\plain\\below"));
    EXPECT_FALSE(MakeFolderTree(base + "\\plain"));
}

TEST(FolderTree, RemovesATreeWithReadOnlyAndWideNamedFilesButNotWhatALinkPointsTo) {
    const std::string base = WorkDir() + "\\treeremove" + std::to_string(GetTickCount64());
    ASSERT_TRUE(MakeFolderTree(base + "\\doomed\\a\\b"));
    ASSERT_TRUE(MakeFolderTree(base + "\\kept"));
    std::ofstream(base + "\\kept\\keep.txt").put('k');
    std::ofstream(base + "\\doomed\\a\\b\\deep.txt").put('d');
    const std::string readOnly = base + "\\doomed\\a\\ro.txt";
    std::ofstream(readOnly).put('r');
    ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    // A name outside the ANSI code page (Hangul) inside the tree.
    const std::wstring wideName = std::wstring(L"\\\\?\\") + std::wstring(base.begin(), base.end()) + L"\\doomed\\\uD55C.txt";
    HANDLE file = CreateFileW(wideName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    // A link to a folder outside the tree: the link goes, the folder it points to stays whole.
    const std::string link = base + "\\doomed\\link";
    const bool linked = CreateSymbolicLinkA(link.c_str(), (base + "\\kept").c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) != 0;

    EXPECT_TRUE(RemoveFolderTree(base + "\\doomed\\"));
    EXPECT_EQ(GetFileAttributesA((base + "\\doomed").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(IsFolder(base + "\\kept"));
    EXPECT_NE(GetFileAttributesA((base + "\\kept\\keep.txt").c_str()), INVALID_FILE_ATTRIBUTES) << "linked " << linked;
    EXPECT_TRUE(RemoveFolderTree(base + "\\doomed"));  // nothing there: nothing to do
    EXPECT_FALSE(RemoveFolderTree("C:"));
    EXPECT_FALSE(RemoveFolderTree(base + "\\kept\\keep.txt"));  // a file is no folder
}

TEST(ProgramDir, IsTheFolderOfTheRunningExecutable) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string expected(path);
    expected.resize(expected.find_last_of('\\') + 1);
    EXPECT_EQ(ProgramDir(), expected);
    EXPECT_EQ(FolderOfPath("C:\\a\\b.exe"), "C:\\a\\");
    EXPECT_EQ(FolderOfPath("b.exe"), "");
    EXPECT_EQ(FolderOfPath("C:\\\x81\x5C.exe"), "C:\\");  // the 0x5C is a trail byte
}
