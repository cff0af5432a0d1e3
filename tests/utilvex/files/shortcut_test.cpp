// Shortcut files through utilvex.dll: created, read back, and read when their target went.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>

#include "folders_test_support.h"
#include "utilvex/shortcut.h"

namespace {

// Uses the test executable itself as a target that surely exists; a path longer than MAX_PATH
// would be cut short.
std::wstring SelfPath() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// CSIDL_FLAG_CREATE makes the folder if it is missing. If the call fails, the zeroed buffer gives
// an empty string.
std::wstring Desktop(int csidl) {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// The working folder stored in a shortcut, read with the shell's own link object.
std::wstring StoredWorkingFolder(const std::wstring& shortcut) {
    // COM is initialised and uninitialised on each call. The link is loaded through its
    // IPersistFile interface, and any failing step leaves the result empty. The interfaces are
    // released in the reverse order of acquisition.
    CoInitialize(nullptr);
    std::wstring folder;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            wchar_t buffer[MAX_PATH] = {};
            if (SUCCEEDED(file->Load(shortcut.c_str(), STGM_READ)) &&
                SUCCEEDED(link->GetWorkingDirectory(buffer, MAX_PATH)))
                folder = buffer;
            file->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return folder;
}

// Uses Chinese file names and arguments containing quotes, a pipe and spaces. It checks that the
// target, arguments and icon come back unchanged through both the free functions and CLnkFileMan.
TEST(Shortcuts, CreatedWithTargetArgumentsIconAndWorkingFolderAndReadBack) {
    const std::wstring root = MakeScratchFolder(L"links");
    const std::wstring target = SelfPath();
    const std::wstring icon = root + L"图标.ico";
    // The icon file only has to exist, so 64 zero bytes are enough.
    ASSERT_TRUE(WriteBytes(icon, std::string(64, '\0')));
    const std::wstring link = root + L"快捷方式.lnk";
    const std::wstring arguments = L"-t12|x \"带 空格\"";

    ASSERT_EQ(CreateLink(target.c_str(), link.c_str(), arguments.c_str(), icon.c_str()), 1);
    EXPECT_TRUE(FileExists(link));
    EXPECT_STREQ(GetShortcutExeFilePath(link.c_str()).GetString(), target.c_str());
    EXPECT_STREQ(GetShortcutArguments(link.c_str()).GetString(), arguments.c_str());
    // The stored working folder is expected to be the target's folder without its trailing
    // backslash.
    EXPECT_EQ(StoredWorkingFolder(link), target.substr(0, target.rfind(L'\\')));

    CLnkFileMan reader;
    CString text;
    EXPECT_EQ(reader.GetCmdParas(link.c_str(), text), 1);
    EXPECT_STREQ(text.GetString(), arguments.c_str());
    EXPECT_EQ(reader.GetIcon(link.c_str(), text), 1);
    EXPECT_STREQ(text.GetString(), icon.c_str());

    // Without an icon the shortcut keeps none of ours.
    const std::wstring plain = root + L"plain.lnk";
    // An empty icon argument is passed here.
    ASSERT_EQ(CreateLink(target.c_str(), plain.c_str(), L"", L""), 1);
    EXPECT_EQ(reader.GetIcon(plain.c_str(), text), 1);
    // GetIcon still succeeds for a link created without an icon, but the path it reports is not
    // the icon used above.
    EXPECT_STRNE(text.GetString(), icon.c_str());
    EXPECT_TRUE(GetShortcutArguments(plain.c_str()).IsEmpty());
}

TEST(Shortcuts, AShortcutWhoseTargetWentStillTellsItsTarget) {
    const std::wstring root = MakeScratchFolder(L"gone");
    const std::wstring target = root + L"程序.exe";
    ASSERT_TRUE(WriteBytes(target, "MZ"));
    const std::wstring link = root + L"gone.lnk";
    ASSERT_EQ(CreateLink(target.c_str(), link.c_str(), L"--run", L""), 1);
    // The target is deleted after the link is created, so the read must report the stored path
    // rather than resolve to a live file.
    ASSERT_TRUE(DeleteFileW(target.c_str()));
    EXPECT_STREQ(GetShortcutExeFilePath(link.c_str()).GetString(), target.c_str());
    CLnkFileMan reader;
    CString arguments;
    EXPECT_EQ(reader.GetCmdParas(link.c_str(), arguments), 1);
    EXPECT_STREQ(arguments.GetString(), L"--run");
    // Reading never rewrites the shortcut file.
    EXPECT_STREQ(GetShortcutExeFilePath(link.c_str()).GetString(), target.c_str());
}

TEST(Shortcuts, FilesThatAreNoShortcutsGiveNothing) {
    const std::wstring root = MakeScratchFolder(L"notlinks");
    ASSERT_TRUE(WriteBytes(root + L"text.lnk", "not a shortcut at all"));
    // Three inputs are tried: a file with text content, a missing file and an empty path. A fresh
    // reader is used for each.
    for (const std::wstring& path : {root + L"text.lnk", root + L"missing.lnk", std::wstring()}) {
        EXPECT_TRUE(GetShortcutExeFilePath(path.c_str()).IsEmpty());
        EXPECT_TRUE(GetShortcutArguments(path.c_str()).IsEmpty());
        CLnkFileMan reader;
        CString text = L"unchanged";
        EXPECT_EQ(reader.GetCmdParas(path.c_str(), text), 0);
        EXPECT_EQ(reader.GetIcon(path.c_str(), text), 0);
    }
    // Both calls must fail: one has an empty target, the other a link path in folders that do not
    // exist. CreateLink does not create missing folders.
    EXPECT_EQ(CreateLink(L"", (root + L"x.lnk").c_str(), L"", L""), 0);
    EXPECT_EQ(CreateLink(SelfPath().c_str(), (root + L"no\\such\\folder\\x.lnk").c_str(), L"", L""), 0);
}

TEST(Shortcuts, DesktopShortcutsOfAllUsersAndOfTheUser) {
    // The process id in the name keeps this shortcut apart from those of other runs and from real
    // shortcuts.
    const std::wstring name = L"utilvex 测试 " + std::to_wstring(GetCurrentProcessId());
    const std::wstring common = Desktop(CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\" + name + L".lnk";
    const std::wstring mine = Desktop(CSIDL_DESKTOPDIRECTORY) + L"\\" + name + L".lnk";
    // Before anything is created, neither desktop has the name.
    EXPECT_TRUE(GetShortcutPath(name.c_str()).IsEmpty());
    EXPECT_EQ(CheckIsHaveSameShortcut(name.c_str()), 0);

    ASSERT_EQ(CreateLink(SelfPath().c_str(), mine.c_str(), L"", L""), 1);
    EXPECT_STREQ(GetShortcutPath(name.c_str()).GetString(), mine.c_str());
    // The user's shortcut targets this executable, and the check reports 1.
    EXPECT_EQ(CheckIsHaveSameShortcut(name.c_str()), 1);

    ASSERT_EQ(CreateDesktopShortcut(name.c_str(), L"C:\\windows\\notepad.exe", L"a.txt", L""), 1);
    // CreateDesktopShortcut writes to the all-users desktop. Once both shortcuts exist,
    // GetShortcutPath reports that one in preference to the user's.
    EXPECT_STREQ(GetShortcutPath(name.c_str()).GetString(), common.c_str());
    EXPECT_STREQ(GetShortcutArguments(common.c_str()).GetString(), L"a.txt");

    // The user's shortcut pointing elsewhere is not "the same".
    ASSERT_EQ(CreateLink(L"C:\\windows\\notepad.exe", mine.c_str(), L"", L""), 1);
    // Now both shortcuts with this name point to notepad, and the check reports 0.
    EXPECT_EQ(CheckIsHaveSameShortcut(name.c_str()), 0);
    DeleteFileW(common.c_str());
    DeleteFileW(mine.c_str());
}

}  // namespace
