// CSyncSelDeviceDlg as the run configurations open it, driven by real clicks: what it lists, what
// it keeps selected, the filters of its header menus, select-all, save and close.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "devices/sync_sel_device_dlg.h"
#include "fake_devices.h"
#include "ui/control.h"

using namespace devices_test;

namespace {

using Keys = std::set<std::string>;

// GBK bytes of the names: 张 D5C5, 李 C0EE, 王 CDF5. In byte order: "Zed" < "abc" < 李四 < 王五 <
// 张三; in the order of their letters' code points 张 (5F20) would come first.
std::vector<DeviceRecord> Records() {
    // k-held is disconnected and carries an occupied detail; the others differ in connection,
    // listing, exclusion or being taken.
    return {
        Device("k-zhang", "张三", 1, "分组A", true),
        Device("k-off", "王五", 2, "分组B", false),                               // not connected
        Device("k-unlisted", "Zed", 1, "分组A", true, /*listed=*/false),          // never offered
        Device("k-excluded", "abc", 2, "分组B", true),                            // the excluded key
        Device("k-taken", "李四", 2, "分组B", true),                              // another configuration's
        Device("k-held", "赵六", 1, "分组A", false, true, "设备正被用户甲使用"),  // held by someone else
    };
}

test::Script::Step Until(std::function<bool()> condition) {
    // Wraps a bare condition as a step that acts on nothing and only waits.
    return [condition] { return condition(); };
}

TEST(SyncSelectDevice, HiddenDisconnectedDevicesLeaveTheSelectionUnlistedOnesStayExcludedOneGoes) {
    InstalledDevices devices(Records());
    // Five keys are preselected, and disconnected devices are hidden.
    CSyncSelDeviceDlg dlg("选择设备", Keys{"k-zhang", "k-off", "k-unlisted", "k-excluded", "k-held"},
                          "k-excluded", -1, /*showDisconnected=*/false);
    // A taken device still gets a row, but its box is disabled.
    dlg.SetTakenDevices({"k-taken"});
    test::Script script;
    std::vector<RowView> rows;
    script.Then([&] {
        rows = Rows(dlg);
        return true;
    });
    script.Then(Click(dlg, "save"));
    RunDialog(dlg, script);

    // Only connected, listed devices have rows; the excluded one never.
    ASSERT_EQ(2u, rows.size());
    // 李四 (C0EE) comes before 张三 (D5C5) in GBK byte order.
    EXPECT_EQ("k-taken", rows[0].key);  // 李四 before 张三
    EXPECT_EQ("k-zhang", rows[1].key);
    EXPECT_FALSE(rows[0].boxEnabled);
    EXPECT_TRUE(rows[1].boxEnabled && rows[1].checked);
    // The disconnected preselections were dropped without a click; the connected but unlisted
    // device stays chosen without a row; the excluded key is gone.
    Keys chosen;
    ASSERT_TRUE(dlg.GetSelection(&chosen));
    // k-off and k-held are dropped as disconnected, k-unlisted stays, and the excluded key is
    // removed.
    EXPECT_EQ((Keys{"k-zhang", "k-unlisted"}), chosen);
    // Filling the list makes exactly one query: all groups, idle only.
    EXPECT_EQ(std::vector<std::string>{std::string("全部设备") + "|1"}, devices.Fake().queries);
}

TEST(SyncSelectDevice, ListsEveryStateSortedByGbkBytesWithTheHeldDeviceInRed) {
    auto records = Records();
    // A Latin name in a third group: its single byte 5A sorts before any GBK double-byte name.
    records.push_back(Device("k-latin", "Zed2", 3, "分组C", true));
    InstalledDevices devices(records);
    CSyncSelDeviceDlg dlg("选择设备", Keys{"k-off"}, "k-excluded", -1, /*showDisconnected=*/true);
    dlg.SetTakenDevices({"k-taken"});
    test::Script script;
    std::vector<RowView> rows;
    test::Picture picture;
    RECT heldState{};
    script.Then([&] {
        // Rows and the screenshot wait until the dialog is on screen.
        if (!IsWindowVisible(dlg.GetHWND())) return false;
        rows = Rows(dlg);
        ui::CControlUI* box = RowBox(dlg, "k-held");
        // The box's parent is its row, which holds the state cell.
        if (box) heldState = box->GetParent()->FindControl("dstate")->GetPos();
        // Gives the red state text time to be painted before the screenshot.
        test::PumpFor(100);
        picture = test::Screenshot(dlg.GetHWND(), "sync_select_all_states");
        return true;
    });
    script.Then(Click(dlg, "btnclose"));
    RunDialog(dlg, script);

    // Neither k-unlisted nor the excluded k-excluded appears, even with disconnected devices
    // shown.
    const std::vector<std::string> expectedOrder = {"k-latin", "k-taken", "k-off", "k-zhang", "k-held"};
    // "Zed2" (5A) < 李四 (C0EE) < 王五 (CDF5) < 张三 (D5C5) < 赵六 (D5D4)
    std::vector<std::string> order;
    for (const auto& r : rows) order.push_back(r.key);
    EXPECT_EQ(expectedOrder, order);
    std::map<std::string, RowView> byKey;
    for (const auto& r : rows) byKey[r.key] = r;
    EXPECT_EQ("已连接", byKey["k-zhang"].state);
    EXPECT_TRUE(byKey["k-zhang"].stateEnabled);
    EXPECT_EQ("未连接", byKey["k-off"].state);
    EXPECT_EQ("", byKey["k-off"].stateTip);
    EXPECT_FALSE(byKey["k-off"].stateEnabled);
    EXPECT_TRUE(byKey["k-off"].checked);
    EXPECT_EQ("被占用", byKey["k-held"].state);
    EXPECT_EQ("设备正被用户甲使用", byKey["k-held"].stateTip);
    EXPECT_FALSE(byKey["k-held"].stateEnabled);
    EXPECT_EQ("分组B", byKey["k-taken"].group);
    // The red of "被占用" is on screen.
    ASSERT_GT(heldState.right, heldState.left);
    // More than 10 pixels within 60 of pure red must fall inside the held device's state cell.
    EXPECT_GT(picture.CountNear(heldState, 0xFF0000, 60), 10);
    // Closed with the close button: no selection.
    EXPECT_FALSE(dlg.GetSelection(nullptr));
}

TEST(SyncSelectDevice, SelectAllSkipsTakenDevicesAndRowClicksToggle) {
    InstalledDevices devices(Records());
    CSyncSelDeviceDlg dlg("选择设备", Keys{}, "", -1, true);
    dlg.SetTakenDevices({"k-taken"});
    test::Script script;
    Keys afterSelectAll;
    script.Then(Click(dlg, "selall"));
    // Select-all takes effect through the message loop, so the script waits for a non-empty
    // selection.
    script.Then(Until([&] { return !dlg.Selected().empty(); }));
    script.Then([&] {
        afterSelectAll = dlg.Selected();
        return true;
    });
    script.Then(ClickRow(dlg, "k-zhang"));
    script.Then(Until([&] { return dlg.Selected().count("k-zhang") == 0; }));
    // The 200 ms pump below gives a wrong toggle time to show before saving.
    script.Then(ClickRow(dlg, "k-taken"));  // disabled: nothing happens
    script.Then([&] {
        test::PumpFor(200);
        return true;
    });
    script.Then(Click(dlg, "save"));
    RunDialog(dlg, script);

    // With no excluded key, select-all takes the four rows with enabled boxes; k-taken's box is
    // disabled, and k-unlisted has no row.
    EXPECT_EQ((Keys{"k-zhang", "k-off", "k-excluded", "k-held"}), afterSelectAll);
    Keys chosen;
    ASSERT_TRUE(dlg.GetSelection(&chosen));
    EXPECT_EQ((Keys{"k-off", "k-excluded", "k-held"}), chosen);
}

TEST(SyncSelectDevice, SelectAllTwiceClearsWhatItCanReach) {
    InstalledDevices devices(Records());
    // The taken device is preselected; the reachable rows are k-zhang, k-off and k-held, since
    // k-excluded has no row.
    CSyncSelDeviceDlg dlg("选择设备", Keys{"k-taken"}, "k-excluded", -1, true);
    dlg.SetTakenDevices({"k-taken"});
    test::Script script;
    script.Then(Click(dlg, "selall"));
    // Three reachable rows plus the preselected k-taken make 4.
    script.Then(Until([&] { return dlg.Selected().size() == 4; }));
    script.Then(Click(dlg, "selall"));
    // The second select-all clears the three it reached, leaving only k-taken.
    script.Then(Until([&] { return dlg.Selected().size() == 1; }));
    script.Then(Click(dlg, "save"));
    RunDialog(dlg, script);
    Keys chosen;
    ASSERT_TRUE(dlg.GetSelection(&chosen));
    EXPECT_EQ(Keys{"k-taken"}, chosen);  // the taken device was never the dialog's to change
}

TEST(SyncSelectDevice, StateMenuFiltersAcrossGroupsAndGroupMenuPicksAGroup) {
    InstalledDevices devices(Records());
    CSyncSelDeviceDlg dlg("选择设备", Keys{}, "k-excluded", -1, true);
    test::Script script;
    std::vector<std::string> disconnected, connected, groupB, all;
    auto keep = [&](std::vector<std::string>* into) {
        return [&dlg, into] {
            *into = RowKeys(dlg);
            return true;
        };
    };
    // Disconnected devices from both groups: 王五 (CDF5) before 赵六 (D5D4).
    ChooseFromHeaderMenu(script, dlg, "dstate", "未连接");
    script.Then(keep(&disconnected));
    ChooseFromHeaderMenu(script, dlg, "dstate", "已连接");
    script.Then(keep(&connected));
    // Picking a group asks the connection again for that group, idle only, as checked at the end.
    ChooseFromHeaderMenu(script, dlg, "groupname", "分组B");
    script.Then(keep(&groupB));
    // 全部设备 in the state menu brings back all four rows of every group.
    ChooseFromHeaderMenu(script, dlg, "dstate", "全部设备");
    script.Then(keep(&all));
    script.Then(Click(dlg, "btnclose"));
    RunDialog(dlg, script);

    EXPECT_EQ((std::vector<std::string>{"k-off", "k-held"}), disconnected);  // groups B and A
    EXPECT_EQ((std::vector<std::string>{"k-taken", "k-zhang"}), connected);
    EXPECT_EQ((std::vector<std::string>{"k-taken", "k-off"}), groupB);
    EXPECT_EQ((std::vector<std::string>{"k-taken", "k-off", "k-zhang", "k-held"}), all);
    const auto& queries = devices.Fake().queries;
    EXPECT_NE(queries.end(), std::find(queries.begin(), queries.end(), std::string("分组B") + "|1"));
}

TEST(SyncSelectDevice, NoStateMenuWhenDisconnectedDevicesAreHidden) {
    InstalledDevices devices(Records());
    // With disconnected devices hidden, the state header offers no menu and shows no menu image.
    CSyncSelDeviceDlg dlg("选择设备", Keys{}, "", -1, false);
    test::Script script;
    bool menuOpened = false;
    script.Then(Click(dlg, "dstate"));
    script.Then([&] {
        // Waits long enough for a menu that should not appear to open.
        test::PumpFor(300);
        menuOpened = test::FindProcessWindow("UiMenuWnd") != nullptr;
        return true;
    });
    script.Then(Click(dlg, "save"));
    RunDialog(dlg, script);
    EXPECT_FALSE(menuOpened);
    EXPECT_TRUE(dlg.FindControl("dstate")->GetBkImage().empty());
}

TEST(SyncSelectDevice, ClosingAfterChangesReturnsNoSelection) {
    InstalledDevices devices(Records());
    CSyncSelDeviceDlg dlg("选择设备", Keys{"k-zhang"}, "", -1, true);
    test::Script script;
    script.Then(Click(dlg, "selall"));
    script.Then(Until([&] { return dlg.Selected().size() > 1; }));
    script.Then(Click(dlg, "btnclose"));
    RunDialog(dlg, script);
    // Seeded, so the failed GetSelection is seen to leave its output untouched.
    Keys chosen{"untouched"};
    EXPECT_FALSE(dlg.GetSelection(&chosen));
    EXPECT_EQ(Keys{"untouched"}, chosen);
}

TEST(SyncSelectDevice, WithoutConnectionManagerTheListIsEmpty) {
    // No InstalledDevices, so no connection manager is set.
    CSyncSelDeviceDlg dlg("选择设备", Keys{"k-zhang"}, "", -1, true);
    test::Script script;
    size_t rows = 99;
    std::string title;
    script.Then([&] {
        rows = Rows(dlg).size();
        title = dlg.FindControl("title")->GetText();
        return true;
    });
    script.Then(Click(dlg, "save"));
    RunDialog(dlg, script);
    EXPECT_EQ(0u, rows);
    EXPECT_EQ("选择设备", title);
    Keys chosen;
    ASSERT_TRUE(dlg.GetSelection(&chosen));
    // With no devices delivered, no preselection is dropped as disconnected.
    EXPECT_EQ(Keys{"k-zhang"}, chosen);  // nothing delivered, nothing dropped
}

}  // namespace
