/*
 * Rebuilds the chooser from QueryDevices for one group. It drops the excluded device from both
 * list and selection, and adds each shown device with AddRow's flag false when taken_ holds its
 * key. It also unselects hidden disconnected devices, then sorts the rows.
 */
#include "devices/sync_sel_device_dlg.h"

#include "ui/list.h"

void CSyncSelDeviceDlg::FillDeviceList(const std::string& groupName, const std::string& stateFilter) {
    if (!list_) return;
    const int mode = StateMode(stateFilter);
    list_->RemoveAll();
    for (const DeviceRecord& d : QueryDevices(groupName, true)) {
        if (d.deviceKey == excludedKey_) {
            selected_.erase(d.deviceKey);
            continue;
        }
        const bool connected = d.Connected();
        if (d.listed && (connected || showDisconnected_) &&
            (groupFilter_ == -1 || groupFilter_ == d.groupId) && PassesStateMode(mode, connected)) {
            AddRow(d, taken_.count(d.deviceKey) == 0);
        }
        // A device that cannot be shown cannot stay chosen unseen.
        if (!showDisconnected_ && !connected) selected_.erase(d.deviceKey);
    }
    SortRows();
}
