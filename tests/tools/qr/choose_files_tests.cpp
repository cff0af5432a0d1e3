// ChooseFiles with the system's real open-file dialog: opened on a thread of its own while the
// test thread owns the owner window, found by its class "#32770" and title "选择文件", filled in
// and closed like a user would.
#include <gtest/gtest.h>
#include <windows.h>

#include <commdlg.h>

#include <string>
#include <vector>

#include "file_dialog_driver.h"
#include "qr_test_support.h"
#include "tools/qr_scan.h"

namespace {
// The filter is pairs of display text and pattern, each null-terminated; the literal's own
// terminator supplies the closing second null. Its display text is what run.fileTypes reports.
const char kAllFiles[] = "*.*\0*.*\0";
// Single-selection flags; the multi-selection test adds OFN_ALLOWMULTISELECT to them.
constexpr DWORD kSingle = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
using Paths = std::vector<std::string>;
}  // namespace

// A full path typed into the name field comes back unchanged, and the test window must be the
// dialog's owner.
TEST(ChooseFiles, TypedFullPathIsReturned) {
    OwnerWindow owner;
    const std::string picture = PicturePath("ascii.png");
    Paths chosen;
    const DialogRun run =
        RunWithDialog([&] { chosen = ChooseFiles(owner.hwnd(), kAllFiles, nullptr, kSingle); },
                      [&](HWND dialog) { EnterFileName(dialog, picture); });
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.dialogSeen);
    EXPECT_EQ(run.dialogOwner, owner.hwnd());
    EXPECT_EQ(run.fileTypes, "*.*");
    EXPECT_EQ(chosen, Paths{picture});
}

// The expectation joins the folder and the name directly, so PictureFolder is expected to end with
// a separator.
TEST(ChooseFiles, NameInTheInitialFolder) {
    OwnerWindow owner;
    const std::string folder = PictureFolder();
    Paths chosen;
    const DialogRun run =
        RunWithDialog([&] { chosen = ChooseFiles(owner.hwnd(), kAllFiles, folder.c_str(), kSingle); },
                      [&](HWND dialog) { EnterFileName(dialog, "chinese.png"); });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(chosen, Paths{folder + "chinese.png"});
}

// Quoted names separated by a space pick several files, which come back as full paths in the typed
// order.
TEST(ChooseFiles, SeveralNamesWithMultipleSelection) {
    OwnerWindow owner;
    const std::string folder = PictureFolder();
    Paths chosen;
    const DialogRun run = RunWithDialog(
        [&] {
            chosen = ChooseFiles(owner.hwnd(), kAllFiles, folder.c_str(), kSingle | OFN_ALLOWMULTISELECT);
        },
        [&](HWND dialog) { EnterFileName(dialog, "\"ascii.png\" \"long.png\""); });
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(chosen, (Paths{folder + "ascii.png", folder + "long.png"}));
}

TEST(ChooseFiles, CancelGivesNothing) {
    OwnerWindow owner;
    // Starting non-empty shows that ChooseFiles replaced the list rather than leaving it alone.
    Paths chosen{"untouched"};
    const DialogRun run =
        RunWithDialog([&] { chosen = ChooseFiles(owner.hwnd(), kAllFiles, nullptr, kSingle); },
                      [&](HWND dialog) { PressCancel(dialog); });
    ASSERT_TRUE(run.finished);
    EXPECT_TRUE(run.dialogSeen);
    EXPECT_EQ(chosen, Paths{});
}

// The test thread owns the owner window, so it can destroy it while the worker thread sits in the
// dialog.
TEST(ChooseFiles, OwnerGoneWhileTheDialogWasOpenGivesNothing) {
    OwnerWindow owner;
    const std::string picture = PicturePath("ascii.png");
    Paths chosen{"untouched"};
    const DialogRun run =
        RunWithDialog([&] { chosen = ChooseFiles(owner.hwnd(), kAllFiles, nullptr, kSingle); },
                      [&](HWND dialog) {
                          owner.Destroy();
                          // If the dialog outlived its owner, the user still picks a file.
                          if (IsWindow(dialog)) EnterFileName(dialog, picture);
                      });
    ASSERT_TRUE(run.finished);
    // Only an empty result is accepted, whether the dialog closed with its owner or the file was
    // still entered.
    EXPECT_FALSE(IsWindow(owner.hwnd()));
    EXPECT_EQ(chosen, Paths{});
}
