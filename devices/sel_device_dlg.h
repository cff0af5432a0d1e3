// Choosing devices from the list the phone connection delivers (layout syncselectdevice.xml).
// CSelDeviceDlg is the plain chooser; CSyncSelDeviceDlg (sync_sel_device_dlg.h) is the one the
// run configurations use. Create the window, run it modally, then read GetSelection.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "devices/device_record.h"
#include "ui/skin_window.h"

namespace ui {
class CListUI;
class CCheckBoxUI;
class CControlUI;
class CListContainerElementUI;
}  // namespace ui

class CSelDeviceDlg : public ui::CSkinWindow {
public:
    // Texts of the state filter menu (ascending byte order of the GBK texts).
    static const char* const kStateConnected;     // "已连接"
    static const char* const kStateDisconnected;  // "未连接"
    static const char* const kStateOccupied;      // "被占用"

    CSelDeviceDlg(std::string title, std::set<std::string> preselected, std::string excludedKey,
                  int groupFilter, bool showDisconnected);

    const char* GetWindowClassName() const override { return "SelDeviceWnd"; }
    std::string GetSkinFile() override { return "syncselectdevice.xml"; }
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

    // Keys of devices that other configurations hold: listed with a disabled check box.
    void SetTakenDevices(const std::set<std::string>& keys) { taken_ = keys; }
    // False when the dialog was closed without saving; otherwise `out` becomes the selection.
    bool GetSelection(std::set<std::string>* out) const;
    // The base dialog lists devices that are not listed as well, and asks for every device
    // instead of idle ones only.
    void SetIncludeUnlisted(bool include) { includeUnlisted_ = include; }
    // Where the group menu's names come from (default: the groups of every device the
    // connection knows, in byte order).
    void SetGroupNameSource(std::function<std::set<std::string>()> source) {
        groupNames_ = std::move(source);
    }

    // Empties the list and lists the devices of a group ("全部设备": every group) that pass the
    // state filter ("" every state, "已连接" connected, anything else not connected).
    virtual void FillDeviceList(const std::string& groupName, const std::string& stateFilter);

    // For tests and callers that look at the list.
    ui::CListUI* DeviceList() const { return list_; }
    const std::set<std::string>& Selected() const { return selected_; }

protected:
    // 0 every state, 1 connected only, 2 not connected only.
    static int StateMode(const std::string& stateFilter);
    static bool PassesStateMode(int mode, bool connected);
    // Queries the connection for the devices of a group.
    static std::vector<DeviceRecord> QueryDevices(const std::string& groupName, bool idleOnly);
    // Adds a row for the device, its check box enabled or not and checked when selected.
    void AddRow(const DeviceRecord& device, bool enabled);
    // Sorts the rows by the bytes of their "phonename" text.
    void SortRows();
    // Whether the state header offers its menu.
    virtual bool StateMenuOffered() const { return true; }

    std::string title_;
    std::set<std::string> selected_;
    std::set<std::string> taken_;
    std::string excludedKey_;
    int groupFilter_ = -1;
    bool showDisconnected_ = true;
    bool includeUnlisted_ = false;
    bool saved_ = false;
    ui::CListUI* list_ = nullptr;  // borrowed from the window's tree

private:
    void OnSelectAll(ui::CCheckBoxUI* box);
    void OnRowBox(ui::CCheckBoxUI* box);
    void OpenHeaderMenu(ui::CControlUI* header, const std::vector<std::string>& items);
    void OnMenuChoice(const std::string& text);

    std::function<std::set<std::string>()> groupNames_;
};
