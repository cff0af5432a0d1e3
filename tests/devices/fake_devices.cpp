/*
 * Builds what the device dialog tests run on. Device makes records, and FakeDevices answers group
 * queries from them while logging each query. InstalledDevices makes a FakeDevices the connection
 * manager of the MobileConnectionStub singleton for as long as it lives. Rows and RowKeys read the
 * list back as the user sees it. Click, ClickRow and ChooseFromHeaderMenu make script steps that
 * send real clicks at the screen centres of controls, and RunDialog runs those steps inside the
 * dialog's modal loop.
 */
#include "fake_devices.h"

#include <gtest/gtest.h>

#include "ui/button.h"
#include "ui/list.h"
#include "ui/popup_menu.h"

namespace devices_test {

DeviceRecord Device(const std::string& key, const std::string& name, int groupId, const std::string& group,
                    bool connected, bool listed, const std::string& occupied) {
    // A connected record gets connId 100 + groupId, so group 2 gives 102; a disconnected one gets
    // -1. Each record starts idle, and tests clear idle by hand.
    DeviceRecord d;
    d.deviceKey = key;
    d.phoneName = name;
    d.groupId = groupId;
    d.groupName = group;
    d.connId = connected ? 100 + groupId : -1;
    d.listed = listed;
    d.idle = true;
    d.deviceVersion = "2.5." + std::to_string(groupId);
    d.occupiedDetail = occupied;
    return d;
}

void FakeDevices::CollectGroupDevices(std::vector<DeviceRecord>* out, const std::string& groupName,
                                      bool idleOnly) {
    // Each query is logged before filtering, so tests can check the arguments, for example
    // "全部设备|1".
    queries.push_back(groupName + "|" + (idleOnly ? "1" : "0"));
    for (const auto& d : records) {
        // The all-devices group matches any group name, and listed is never checked here, so
        // unlisted devices reach the dialog.
        if (groupName != kAllDevicesGroup && d.groupName != groupName) continue;
        if (idleOnly && !d.idle) continue;
        out->push_back(d);
    }
}

InstalledDevices::InstalledDevices(std::vector<DeviceRecord> records)
    : fake_(std::make_shared<FakeDevices>(std::move(records))) {
    // The stub holds the same shared FakeDevices, so Fake() and the dialogs see one set of
    // records.
    MobileConnectionStub::GetInstance()->SetConnectionManager(fake_);
}

InstalledDevices::~InstalledDevices() {
    // Clears the manager so that later tests start with none installed.
    MobileConnectionStub::GetInstance()->SetConnectionManager(nullptr);
}

std::vector<RowView> Rows(CSelDeviceDlg& dlg) {
    std::vector<RowView> rows;
    ui::CListUI* list = dlg.DeviceList();
    // A null list gives an empty vector; rows come in list order, which is the order the dialog
    // sorted them.
    for (int i = 0; list && i < list->GetCount(); ++i) {
        ui::CControlUI* row = list->GetItemAt(i);
        RowView v;
        v.key = row->GetUserData();
        v.name = row->FindControl("phonename")->GetText();
        v.group = row->FindControl("groupname")->GetText();
        ui::CControlUI* state = row->FindControl("dstate");
        v.state = state->GetText();
        v.stateTip = state->GetToolTip();
        v.stateEnabled = state->IsEnabled();
        // The box's enabled flag is how tests tell taken devices apart.
        auto* box = dynamic_cast<ui::CCheckBoxUI*>(row->FindControl("seldevice"));
        v.boxEnabled = box->IsEnabled();
        v.checked = box->IsChecked();
        rows.push_back(v);
    }
    return rows;
}

std::vector<std::string> RowKeys(CSelDeviceDlg& dlg) {
    std::vector<std::string> keys;
    for (const auto& r : Rows(dlg)) keys.push_back(r.key);
    return keys;
}

POINT Centre(CSelDeviceDlg& dlg, ui::CControlUI* control) {
    const RECT& rc = control->GetPos();
    POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    // Control positions are in the dialog's client coordinates; the click needs screen
    // coordinates.
    ClientToScreen(dlg.GetHWND(), &pt);
    return pt;
}

ui::CControlUI* RowBox(CSelDeviceDlg& dlg, const std::string& key) {
    ui::CListUI* list = dlg.DeviceList();
    for (int i = 0; list && i < list->GetCount(); ++i) {
        // Rows carry the device key as their user data.
        if (list->GetItemAt(i)->GetUserData() == key) return list->GetItemAt(i)->FindControl("seldevice");
    }
    return nullptr;
}

test::Script::Step Click(CSelDeviceDlg& dlg, const std::string& name) {
    // The dialog is captured by reference and must outlive the step; the name is copied.
    return [&dlg, name] {
        ui::CControlUI* control = dlg.FindControl(name);
        // Returns false without clicking while the control is missing or the dialog is not yet
        // shown.
        if (!control || !IsWindowVisible(dlg.GetHWND())) return false;
        test::ClickAt(Centre(dlg, control));
        return true;
    };
}

test::Script::Step ClickRow(CSelDeviceDlg& dlg, const std::string& key) {
    return [&dlg, key] {
        ui::CControlUI* box = RowBox(dlg, key);
        if (!box || !IsWindowVisible(dlg.GetHWND())) return false;
        test::ClickAt(Centre(dlg, box));
        return true;
    };
}

void ChooseFromHeaderMenu(test::Script& script, CSelDeviceDlg& dlg, const std::string& header,
                          const std::string& item) {
    script.Then(Click(dlg, header));
    script.Then([item] {
        // The popup menu is a separate window found by its class name, so its items are located in
        // that window's own coordinates.
        HWND menuWindow = test::FindProcessWindow("UiMenuWnd");
        if (!menuWindow || !IsWindowVisible(menuWindow)) return false;
        auto* menu = ui::CSkinWindow::FromHandle(menuWindow);
        ui::CControlUI* root = menu ? menu->FindControl("menu") : nullptr;
        auto* items = root ? dynamic_cast<ui::CContainerUI*>(root) : nullptr;
        if (!items) return false;
        for (int i = 0; i < items->GetCount(); ++i) {
            ui::CControlUI* element = items->GetItemAt(i);
            if (element->GetText() != item) continue;
            const RECT& rc = element->GetPos();
            POINT pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
            ClientToScreen(menuWindow, &pt);
            test::ClickAt(pt);
            return true;
        }
        // A missing item records a failure but still returns true, so the script goes on to close
        // the dialog.
        ADD_FAILURE() << "no menu item " << item;
        return true;
    });
    // Waits for the menu window to close, so the next step reads the list after the filter
    // applied.
    script.Then([] { return test::FindProcessWindow("UiMenuWnd") == nullptr; });
}

void RunDialog(CSelDeviceDlg& dlg, test::Script& script) {
    // A failed Create returns from RunDialog through the assertion, before the modal loop starts.
    ASSERT_NE(nullptr, dlg.Create(nullptr, "SyncSelDevice", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW));
    // The script is started before ShowModal so its steps run inside the modal loop; ShowModal
    // returns once a step closes the dialog.
    script.Start();
    dlg.ShowModal();
    EXPECT_TRUE(script.Done()) << script.Failure();
}

}  // namespace devices_test
