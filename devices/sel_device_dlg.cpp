/*
 * Lists the devices the phone connection reports as rows of a check box, phone name, group, state
 * and version, sorted by the bytes of the phone name, and keeps the chosen device keys in
 * selected_. InitWindow fills the list with every group and state; header clicks open a menu of
 * group names or states, whose choice comes back as kMenuCommandMessage and refills the list.
 * Check boxes edit selected_ directly, the close button empties it, and only the save button sets
 * saved_, which GetSelection requires.
 */
#include "devices/sel_device_dlg.h"

#include <algorithm>
#include <cstring>

#include "protocol/mobile_connection_stub.h"
#include "ui/button.h"
#include "ui/label.h"
#include "ui/list.h"
#include "ui/popup_menu.h"

const char* const CSelDeviceDlg::kStateConnected = "已连接";
const char* const CSelDeviceDlg::kStateDisconnected = "未连接";
const char* const CSelDeviceDlg::kStateOccupied = "被占用";

namespace {

constexpr UINT kWindowIconId = 131;
constexpr ui::Argb kOccupiedColor = 0xFFFF0000;
const char* const kDropMark = "file='exico.png' dest='30,12,39,17'";

// Byte order of the multibyte texts (GBK on the target systems), not the order of their letters.
bool BytesLess(const std::string& a, const std::string& b) {
    // memcmp compares as unsigned bytes; when one text is a prefix of the other the shorter sorts
    // first, so "ab" comes before "abc".
    const size_t n = std::min(a.size(), b.size());
    const int c = std::memcmp(a.data(), b.data(), n);
    return c != 0 ? c < 0 : a.size() < b.size();
}

std::string RowText(ui::CControlUI* row, const char* name) {
    ui::CControlUI* label = row->FindControl(name);
    return label ? label->GetText() : std::string();
}

// Asks for every device, not only idle ones, and keeps each distinct group name; the set orders
// them by byte and drops duplicates.
std::set<std::string> GroupNamesOfAllDevices() {
    std::vector<DeviceRecord> devices;
    MobileConnectionStub::GetInstance()->CollectGroupDevices(&devices, kAllDevicesGroup, false);
    std::set<std::string> names;
    for (const auto& d : devices) names.insert(d.groupName);
    return names;
}

}  // namespace

// groupNames_ starts as GroupNamesOfAllDevices and is called each time the group header is
// clicked, so the menu reflects the devices known at that moment.
CSelDeviceDlg::CSelDeviceDlg(std::string title, std::set<std::string> preselected, std::string excludedKey,
                             int groupFilter, bool showDisconnected)
    : title_(std::move(title)),
      selected_(std::move(preselected)),
      excludedKey_(std::move(excludedKey)),
      groupFilter_(groupFilter),
      showDisconnected_(showDisconnected),
      groupNames_(GroupNamesOfAllDevices) {}

void CSelDeviceDlg::InitWindow() {
    if (auto* title = FindControl("title")) title->SetText(title_);
    if (StateMenuOffered()) {
        if (auto* header = FindControl("dstate")) header->SetBkImage(kDropMark);
    }
    SetIcon(kWindowIconId);
    // list_ must be set before FillDeviceList, which does nothing while it is null.
    list_ = Find<ui::CListUI>("listex");
    FillDeviceList(kAllDevicesGroup, std::string());
    CenterWindow();
}

bool CSelDeviceDlg::GetSelection(std::set<std::string>* out) const {
    if (!saved_) return false;
    if (out) *out = selected_;
    return true;
}

int CSelDeviceDlg::StateMode(const std::string& stateFilter) {
    // The empty filter means every state; kStateConnected gives 1 and any other text,
    // kStateOccupied included, gives 2.
    if (stateFilter.empty()) return 0;
    return stateFilter == kStateConnected ? 1 : 2;
}

bool CSelDeviceDlg::PassesStateMode(int mode, bool connected) {
    return mode == 0 || (mode == 1 && connected) || (mode == 2 && !connected);
}

std::vector<DeviceRecord> CSelDeviceDlg::QueryDevices(const std::string& groupName, bool idleOnly) {
    std::vector<DeviceRecord> devices;
    MobileConnectionStub::GetInstance()->CollectGroupDevices(&devices, groupName, idleOnly);
    return devices;
}

void CSelDeviceDlg::FillDeviceList(const std::string& groupName, const std::string& stateFilter) {
    if (!list_) return;
    const int mode = StateMode(stateFilter);
    list_->RemoveAll();
    // Without includeUnlisted_ only idle devices are asked for and the listed flag decides; with
    // it every device is asked for and listed counts as true. A groupFilter_ of -1 admits every
    // group id.
    for (const DeviceRecord& d : QueryDevices(groupName, !includeUnlisted_)) {
        const bool listed = d.listed || includeUnlisted_;
        if (listed && (groupFilter_ == -1 || groupFilter_ == d.groupId) &&
            PassesStateMode(mode, d.Connected()))
            AddRow(d, true);
    }
    SortRows();
}

void CSelDeviceDlg::AddRow(const DeviceRecord& device, bool enabled) {
    auto* row = new ui::CListContainerElementUI();
    row->SetFixedHeight(30);
    row->SetAttribute("inset", "0,6,0,0");
    row->SetUserData(device.deviceKey);

    auto* box = new ui::CCheckBoxUI();
    box->SetName("seldevice");
    box->SetFixedWidth(30);
    box->SetAttribute("normalimage", "file='unchecked.png' dest='7,2,21,16'");
    box->SetAttribute("selectedimage", "file='checked.png' dest='7,2,21,16'");
    box->SetAttribute("disabledimage", "file='dischecked.png' dest='7,2,21,16'");
    box->SetAttribute("selecteddisabledimage", "file='dischecked.png' dest='7,2,21,16'");
    box->SetCheck(true, false);
    row->Add(box);

    auto addLabel = [row](const char* name, const std::string& text) {
        auto* label = new ui::CLabelUI();
        label->SetName(name);
        label->SetText(text);
        label->SetTextColor(0xFF1F2329);
        row->Add(label);
        return label;
    };
    addLabel("phonename", device.phoneName);
    addLabel("groupname", device.groupName);
    ui::CLabelUI* state = addLabel("dstate", std::string());
    if (device.Connected()) {
        state->SetText(kStateConnected);
    } else if (!device.occupiedDetail.empty()) {
        state->SetText(kStateOccupied);
        state->SetTextColor(kOccupiedColor);
        state->SetDisabledTextColor(kOccupiedColor);  // the label is disabled, the red stays
        state->SetToolTip(device.occupiedDetail);
    } else {
        state->SetText(kStateDisconnected);
        state->SetToolTip(std::string());
    }
    // Only connected devices keep an enabled state label; occupied and disconnected ones are shown
    // disabled.
    state->SetEnabled(device.Connected());
    addLabel("deviceversion", device.deviceVersion);

    list_->Add(row);
    box->SetEnabled(enabled);
    // The box is set after the row joins the list, checked only when its key is already in
    // selected_.
    box->SetCheck(selected_.count(device.deviceKey) != 0, false);
}

void CSelDeviceDlg::SortRows() {
    list_->SortItems([](ui::CControlUI* a, ui::CControlUI* b) {
        return BytesLess(RowText(a, "phonename"), RowText(b, "phonename"));
    });
}

void CSelDeviceDlg::Notify(ui::TNotifyUI& msg) {
    const std::string& name = msg.sender ? msg.sender->GetName() : std::string();
    if (msg.type == "click") {
        if (name == "btnclose") {
            // Closing without saving empties the selection and leaves saved_ false, so
            // GetSelection returns false.
            selected_.clear();
            Close(IDCANCEL);
            return;
        }
        if (name == "save") {
            saved_ = true;
            Close(IDOK);
            return;
        }
        if (name == "selall") {
            OnSelectAll(static_cast<ui::CCheckBoxUI*>(msg.sender));
            return;
        }
        if (name == "seldevice") {
            OnRowBox(static_cast<ui::CCheckBoxUI*>(msg.sender));
            return;
        }
    } else if (msg.type == "headerclick") {
        if (name == "groupname") {
            const std::set<std::string> groups = groupNames_ ? groupNames_() : std::set<std::string>();
            OpenHeaderMenu(msg.sender, std::vector<std::string>(groups.begin(), groups.end()));
            return;
        }
        if (name == "dstate" && StateMenuOffered()) {
            // The first entry, kAllDevicesGroup, reaches OnMenuChoice as a group name and lists
            // every device in every state.
            OpenHeaderMenu(msg.sender, {kAllDevicesGroup, kStateDisconnected, kStateConnected});
            return;
        }
    }
    ui::CSkinWindow::Notify(msg);
}

void CSelDeviceDlg::OnSelectAll(ui::CCheckBoxUI* box) {
    // "click" comes before the box flips: the new state is the opposite of the current one.
    const bool check = !box->IsChecked();
    for (int i = 0; list_ && i < list_->GetCount(); ++i) {
        ui::CControlUI* row = list_->GetItemAt(i);
        auto* rowBox = dynamic_cast<ui::CCheckBoxUI*>(row->FindControl("seldevice"));
        // Disabled boxes keep their state, and their key stays in or out of selected_ as before.
        if (!rowBox || !rowBox->IsEnabled()) continue;
        rowBox->SetCheck(check, false);
        if (check)
            selected_.insert(row->GetUserData());
        else
            selected_.erase(row->GetUserData());
    }
}

void CSelDeviceDlg::OnRowBox(ui::CCheckBoxUI* box) {
    ui::CControlUI* row = box->GetParent();
    if (!row) return;
    // As in OnSelectAll the box has not flipped yet: checked now means it is being cleared, so the
    // key is removed.
    if (box->IsChecked())
        selected_.erase(row->GetUserData());
    else
        selected_.insert(row->GetUserData());
}

void CSelDeviceDlg::OpenHeaderMenu(ui::CControlUI* header, const std::vector<std::string>& items) {
    const RECT& rc = header->GetPos();
    POINT corner{rc.left, rc.bottom};
    // The menu opens at the header's lower-left corner, converted from client to screen
    // coordinates.
    ClientToScreen(GetHWND(), &corner);
    ui::CMenuWnd::Show(GetHWND(), corner, "menuseldevice.xml", items);
}

void CSelDeviceDlg::OnMenuChoice(const std::string& text) {
    // State texts refill every group with that filter; anything else is taken as a group name with
    // no state filter.
    if (text == kStateConnected || text == kStateDisconnected)
        FillDeviceList(kAllDevicesGroup, text);
    else
        FillDeviceList(text, std::string());
}

LRESULT CSelDeviceDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    if (message == ui::kMenuCommandMessage) {
        // The text is copied into a std::string before ReleaseMenuText is called with the same
        // pointer; a zero lParam becomes an empty text, which OnMenuChoice passes on as a group
        // name.
        const std::string text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        ui::ReleaseMenuText(lParam);
        OnMenuChoice(text);
        handled = true;
        return 0;
    }
    return ui::CSkinWindow::HandleMessage(message, wParam, lParam, handled);
}
