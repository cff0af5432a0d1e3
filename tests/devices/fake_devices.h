// Devices fed to the dialogs through a connection manager of the test, and the means to drive a
// selection dialog with real clicks inside its modal loop.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "devices/sel_device_dlg.h"
#include "protocol/mobile_connection_stub.h"
#include "ui_test_support.h"

namespace devices_test {

DeviceRecord Device(const std::string& key, const std::string& name, int groupId, const std::string& group,
                    bool connected, bool listed = true, const std::string& occupied = std::string());

// Answers device queries from its records as a connection would: the group "全部设备" is every
// group, idleOnly keeps idle devices. Unlisted devices are delivered too, so that the dialogs' own
// checks are what keeps them out.
class FakeDevices : public IConnectionManager {
public:
    explicit FakeDevices(std::vector<DeviceRecord> records) : records(std::move(records)) {}
    void ReportScript(const ScriptInfo&, int) override {}
    int RunScript(const std::vector<std::string>&, const std::string&, int, int, const std::string&,
                  const std::string&) override {
        return 0;
    }
    int RunScriptWithConfigs(const std::vector<std::string>&, const std::string&, int, int,
                             const std::vector<std::string>&) override {
        return 0;
    }
    void CollectGroupDevices(std::vector<DeviceRecord>* out, const std::string& groupName,
                             bool idleOnly) override;

    std::vector<DeviceRecord> records;
    std::vector<std::string> queries;  // "group|idleOnly"
};

// Installs the records as the connection's devices while alive.
class InstalledDevices {
public:
    explicit InstalledDevices(std::vector<DeviceRecord> records);
    ~InstalledDevices();
    FakeDevices& Fake() { return *fake_; }

private:
    std::shared_ptr<FakeDevices> fake_;
};

// One row of the list as the user sees it.
struct RowView {
    std::string key;
    std::string name;
    std::string group;
    std::string state;
    std::string stateTip;
    bool stateEnabled = false;
    bool boxEnabled = false;
    bool checked = false;
};
std::vector<RowView> Rows(CSelDeviceDlg& dlg);
std::vector<std::string> RowKeys(CSelDeviceDlg& dlg);

// Screen centre of a control of the dialog.
POINT Centre(CSelDeviceDlg& dlg, ui::CControlUI* control);
// The row box of a device key, or nullptr.
ui::CControlUI* RowBox(CSelDeviceDlg& dlg, const std::string& key);
// A real click on a named control / on the box of a device's row.
test::Script::Step Click(CSelDeviceDlg& dlg, const std::string& name);
test::Script::Step ClickRow(CSelDeviceDlg& dlg, const std::string& key);
// Clicks a header item and then the menu item with the text (found by its position).
void ChooseFromHeaderMenu(test::Script& script, CSelDeviceDlg& dlg, const std::string& header,
                          const std::string& item);

// Creates the dialog as the run configurations do (window text "SyncSelDevice"), runs the script
// inside its modal loop and returns when the dialog closed. Fails the test when the script did
// not finish.
void RunDialog(CSelDeviceDlg& dlg, test::Script& script);

}  // namespace devices_test
