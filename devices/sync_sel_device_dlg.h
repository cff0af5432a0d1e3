// The device chooser of the run configurations: devices of other configurations are listed but
// cannot be chosen, the excluded device never appears, and devices that are not connected leave
// the selection when they are not shown.
#pragma once

#include "devices/sel_device_dlg.h"

class CSyncSelDeviceDlg : public CSelDeviceDlg {
public:
    using CSelDeviceDlg::CSelDeviceDlg;

    void FillDeviceList(const std::string& groupName, const std::string& stateFilter) override;

protected:
    bool StateMenuOffered() const override { return showDisconnected_; }
};
