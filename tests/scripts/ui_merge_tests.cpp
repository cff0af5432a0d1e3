// The merge of saved settings into a newer package's description, on real files.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "process_support.h"
#include "scripts/ui_merge.h"
#include "tests/scripts/ui_test_text.h"

namespace {

using spine_test::FileExists;
using spine_test::FilesIn;
using spine_test::FreshFolder;
using spine_test::ReadWholeFile;
using spine_test::WriteWholeFile;
using ui_test::G;

// The new package: "auto" was "autologin", "speed" moved into a layout, "newbox" is new,
// "removed" is gone.
const wchar_t kPackage[] =
    L"界面:\n{\n账号:{\n"
    L"输入框:{名称:\"user\",初始文本:\"\",提示内容:\"账号\",最大输入长度:20},\n"
    L"多选框:{名称:\"auto\",提示内容:\"自动\",选中:false,点击响应:onAuto},\n"
    L"水平布局:{\n"
    L"  下拉框:{名称:\"speed\",选项:[\"慢\",\"快\"],初始选项:0},\n"
    L"  输入框:{名称:\"newbox\",初始文本:\"默认\"},\n"
    L"},\n"
    L"文字框:{名称:\"t\",显示内容:\"说明\"},\n"
    L"},\n}";

// A copy saved by the settings window from the older package.
const wchar_t kSavedOld[] =
    L"界面:\n{\n账号:{\n"
    L"输入框:{\n名称:\"user\",\n初始文本:\"abc\",\n提示内容:\"账号\",\n仅输入数字:false,\n},\n"
    L"多选框:{\n名称:\"autologin\",\n提示内容:\"自动\",\n选中:true,\n},\n"
    L"下拉框:{\n名称:\"speed\",\n初始选项:1,\n选项:[\"慢\",\"快\"]]\n},\n"
    L"输入框:{\n名称:\"removed\",\n初始文本:\"gone\",\n提示内容:\"\",\n仅输入数字:false,\n},\n"
    L"多选框:{\n名称:\"user\",\n提示内容:\"\",\n选中:true,\n},\n"
    L"},\n\n}";

// What the merge writes for kSavedOld, worked out by hand.
const wchar_t kMergedOld[] =
    L"界面:\n{\n账号:{\n"
    L"输入框:{\n提示内容:账号,\n最大输入长度:20,\n名称:\"user\",\n初始文本:\"abc\",\n},\n"
    L"多选框:{\n提示内容:自动,\n点击响应:onAuto,\n名称:\"auto\",\n选中:\"false\",\n},\n"
    L"水平布局:{\n"
    L"下拉框:{\n选项:[\"慢\",\"快\"]\n名称:\"speed\",\n初始选项:\"1\",\n},\n"
    L"输入框:{\n名称:\"newbox\",\n初始文本:\"默认\",\n},\n"
    L"},\n"
    L"文字框:{\n显示内容:说明,\n名称:\"t\",\n},\n"
    L"},\n\n}";

// A second copy in which the user turned "auto" on under its new name and typed into the layout.
const wchar_t kSavedNew[] =
    L"界面:{账号:{多选框:{名称:\"auto\",选中:true},水平布局:{输入框:{名称:\"newbox\",初始文本:\"我的\"}}}}";
// kSavedNew has no "user" edit, so that edit takes the package's empty text. It has no "speed"
// either, so speed keeps 初始选项 0, while "auto" and "newbox" take the saved values.
const wchar_t kMergedNew[] =
    L"界面:\n{\n账号:{\n"
    L"输入框:{\n提示内容:账号,\n最大输入长度:20,\n名称:\"user\",\n初始文本:\"\",\n},\n"
    L"多选框:{\n提示内容:自动,\n点击响应:onAuto,\n名称:\"auto\",\n选中:\"true\",\n},\n"
    L"水平布局:{\n"
    L"下拉框:{\n选项:[\"慢\",\"快\"]\n名称:\"speed\",\n初始选项:\"0\",\n},\n"
    L"输入框:{\n名称:\"newbox\",\n初始文本:\"我的\",\n},\n"
    L"},\n"
    L"文字框:{\n显示内容:说明,\n名称:\"t\",\n},\n"
    L"},\n\n}";

// Counts the pauses between tries instead of sleeping; `onPause` may change the world meanwhile.
struct PauseCounter {
    // pauses counts the waits so far; lengths records the milliseconds asked for at each wait.
    int pauses = 0;
    std::vector<unsigned> lengths;
    // Called after each pause with the new count, so a test can release a file at a chosen try.
    std::function<void(int)> onPause;
    // The wait captures this, so the counter has to outlive every merge that uses its Retry.
    UiMergeRetry Retry() {
        UiMergeRetry retry;
        retry.wait = [this](unsigned ms) {
            ++pauses;
            lengths.push_back(ms);
            if (onPause) onPause(pauses);
        };
        return retry;
    }
};

class UiMerge : public ::testing::Test {
protected:
    void SetUp() override {
        // Naming the folder after the current test keeps each test's files apart.
        folder_ = FreshFolder("ui_merge_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        package_ = folder_ + "package.uip";
    }
    std::string folder_, package_;
};

// Saved values reach package controls that share both their kind and name, wherever those controls
// sit. So speed keeps 初始选项 "1" inside the new layout. autologin's state is lost, the checkbox
// named "user" leaves the edit "user" alone, and "removed" vanishes.
TEST_F(UiMerge, SavedValuesFollowTheirControlsIntoTheNewDescription) {
    WriteWholeFile(package_, G(kPackage));
    const std::string old = folder_ + G(L"配置一.uip"), fresh = folder_ + "task.uip";
    const std::string missing = folder_ + "missing.uip";
    WriteWholeFile(old, G(kSavedOld));
    WriteWholeFile(fresh, G(kSavedNew));
    PauseCounter counter;
    EXPECT_TRUE(MergeUIConfig(package_, {old, missing, fresh}, counter.Retry()));
    // Package-only properties come first, written without quotation marks, then the name and the
    // quoted value.
    EXPECT_EQ(ReadWholeFile(old), G(kMergedOld));
    EXPECT_EQ(ReadWholeFile(fresh), G(kMergedNew));
    // A missing saved file is passed over without failing and is not created.
    EXPECT_FALSE(FileExists(missing));
    EXPECT_EQ(ReadWholeFile(package_), G(kPackage));
    EXPECT_EQ(counter.pauses, 0);
    // Only the package and the two saved files remain.
    EXPECT_EQ(FilesIn(folder_).size(), 3u) << "no temporary file stays behind";
}

TEST_F(UiMerge, MergingTwiceChangesNothing) {
    WriteWholeFile(package_, G(kPackage));
    const std::string saved = folder_ + "a.uip";
    WriteWholeFile(saved, G(kSavedOld));
    // Merging an already merged file gives the same text again.
    ASSERT_TRUE(MergeUIConfig(package_, {saved}));
    ASSERT_TRUE(MergeUIConfig(package_, {saved}));
    EXPECT_EQ(ReadWholeFile(saved), G(kMergedOld));
}

TEST_F(UiMerge, DescriptionWithoutControlsLeavesSavedFilesAlone) {
    const std::string saved = folder_ + "a.uip";
    WriteWholeFile(saved, G(kSavedOld));
    // A package whose only control is unknown, an empty one, and one with no braces all succeed
    // and leave the saved file untouched.
    for (const std::wstring& package : {std::wstring(L"界面:\n{\n账号:{\n滑块:{名称:\"x\"},\n},\n}"),
                                        std::wstring(L"界面:{}"), std::wstring(L"no braces")}) {
        WriteWholeFile(package_, G(package));
        EXPECT_TRUE(MergeUIConfig(package_, {saved}));
        EXPECT_EQ(ReadWholeFile(saved), G(kSavedOld));
    }
}

// A missing package, an empty one and a folder all fail and leave the saved file as it was.
TEST_F(UiMerge, EmptyOrMissingPackageDescriptionFails) {
    const std::string saved = folder_ + "a.uip";
    WriteWholeFile(saved, G(kSavedOld));
    PauseCounter counter;
    EXPECT_FALSE(MergeUIConfig(folder_ + "none.uip", {saved}, counter.Retry()));
    WriteWholeFile(package_, "");
    EXPECT_FALSE(MergeUIConfig(package_, {saved}, counter.Retry()));
    EXPECT_FALSE(MergeUIConfig(folder_, {saved}, counter.Retry())) << "a folder is no description";
    EXPECT_EQ(ReadWholeFile(saved), G(kSavedOld));
}

TEST_F(UiMerge, SavedFileHeldOpenFailsAfterTenTriesAndStops) {
    WriteWholeFile(package_, G(kPackage));
    const std::string held = folder_ + "held.uip", later = folder_ + "later.uip";
    WriteWholeFile(held, G(kSavedOld));
    WriteWholeFile(later, G(kSavedOld));
    // The file is opened with no sharing, so the merge cannot replace it while the handle is open.
    HANDLE lock = CreateFileA(held.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    PauseCounter counter;
    EXPECT_FALSE(MergeUIConfig(package_, {held, later}, counter.Retry()));
    CloseHandle(lock);
    // After ten failed tries with nine pauses of 100 ms each, the merge gives up.
    EXPECT_EQ(counter.pauses, 9) << "ten tries, nine pauses between them";
    EXPECT_EQ(counter.lengths, std::vector<unsigned>(9, 100u));
    EXPECT_EQ(ReadWholeFile(held), G(kSavedOld));
    EXPECT_EQ(ReadWholeFile(later), G(kSavedOld)) << "the merge stops at the file it could not write";
    // Only the package, held and later remain.
    EXPECT_EQ(FilesIn(folder_).size(), 3u) << "no temporary file stays behind";
}

TEST_F(UiMerge, SavedFileReleasedDuringTheTriesIsMerged) {
    WriteWholeFile(package_, G(kPackage));
    const std::string held = folder_ + "held.uip";
    WriteWholeFile(held, G(kSavedOld));
    // Read access with no sharing still blocks the merge; the handle is closed at the fourth
    // pause, so the fifth try succeeds.
    HANDLE lock = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    PauseCounter counter;
    counter.onPause = [&](int pauses) {
        if (pauses == 4) CloseHandle(lock);
    };
    EXPECT_TRUE(MergeUIConfig(package_, {held}, counter.Retry()));
    EXPECT_EQ(counter.pauses, 4);
    EXPECT_EQ(ReadWholeFile(held), G(kMergedOld));
}

TEST_F(UiMerge, ReadOnlySavedFileFailsAndKeepsItsText) {
    WriteWholeFile(package_, G(kPackage));
    const std::string saved = folder_ + "ro.uip";
    WriteWholeFile(saved, G(kSavedOld));
    // The read-only attribute makes every try fail, giving the same nine pauses as a held file.
    ASSERT_TRUE(SetFileAttributesA(saved.c_str(), FILE_ATTRIBUTE_READONLY));
    PauseCounter counter;
    EXPECT_FALSE(MergeUIConfig(package_, {saved}, counter.Retry()));
    SetFileAttributesA(saved.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(counter.pauses, 9);
    EXPECT_EQ(ReadWholeFile(saved), G(kSavedOld));
    // Only the package and the read-only file remain.
    EXPECT_EQ(FilesIn(folder_).size(), 2u) << "no temporary file stays behind";
}

}  // namespace
