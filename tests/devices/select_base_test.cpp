// The plain chooser CSelDeviceDlg: unlisted devices on request, every box enabled, the state menu
// always offered, and a selection the fill never changes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fake_devices.h"

using namespace devices_test;

namespace {

using Keys = std::set<std::string>;

TEST(SelectDeviceBase, IncludeUnlistedListsEverythingAndKeepsTheSelection) {
    // "a" is connected but unlisted, and "b" is named a-phone, so it sorts first.
    InstalledDevices devices({Device("a", "b-phone", 1, "g1", true, /*listed=*/false),
                              Device("b", "a-phone", 2, "g2", false),
                              Device("x", "c-phone", 2, "g2", false)});
    // The preselection holds "gone", which has no record.
    CSelDeviceDlg dlg("设备", Keys{"b", "gone"}, "x", -1, false);
    dlg.SetIncludeUnlisted(true);
    dlg.SetTakenDevices({"a"});  // only the sync dialog disables taken devices
    test::Script script;
    std::vector<RowView> rows;
    std::vector<std::string> disconnected;
    script.Then([&] {
        rows = Rows(dlg);
        return true;
    });
    // The state filter 未连接 keeps only the disconnected "b" and "x".
    ChooseFromHeaderMenu(script, dlg, "dstate", "未连接");
    script.Then([&] {
        disconnected = RowKeys(dlg);
        return true;
    });
    script.Then(Click(dlg, "save"));
    RunDialog(dlg, script);

    ASSERT_EQ(3u, rows.size());
    EXPECT_EQ("b", rows[0].key);  // a-phone
    EXPECT_EQ("a", rows[1].key);
    EXPECT_EQ("x", rows[2].key);  // the base dialog has no excluded device
    for (const auto& r : rows) EXPECT_TRUE(r.boxEnabled) << r.key;
    EXPECT_EQ((std::vector<std::string>{"b", "x"}), disconnected);
    Keys chosen;
    ASSERT_TRUE(dlg.GetSelection(&chosen));
    // The fill dropped nothing: the key without a record stays chosen.
    EXPECT_EQ((Keys{"b", "gone"}), chosen);
    // Including unlisted devices queries all groups with idleOnly 0.
    EXPECT_EQ(std::string("全部设备") + "|0", devices.Fake().queries.front());
}

TEST(SelectDeviceBase, WithoutIncludeUnlistedOnlyListedIdleDevices) {
    auto busy = Device("busy", "p3", 1, "g1", true);
    busy.idle = false;
    // The fake drops the busy device and the dialog drops unlisted "a", so only "b" remains.
    InstalledDevices devices(
        {Device("a", "p1", 1, "g1", true, false), Device("b", "p2", 1, "g1", true), busy});
    CSelDeviceDlg dlg("设备", Keys{}, "", 1, true);
    test::Script script;
    std::vector<std::string> keys;
    script.Then([&] {
        keys = RowKeys(dlg);
        return true;
    });
    script.Then(Click(dlg, "btnclose"));
    RunDialog(dlg, script);
    EXPECT_EQ(std::vector<std::string>{"b"}, keys);
    // Without SetIncludeUnlisted, the query asks for idle devices only.
    EXPECT_EQ(std::string("全部设备") + "|1", devices.Fake().queries.front());
}

}  // namespace
