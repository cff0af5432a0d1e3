// One phone as the connection to the agents knows it: what the device selection dialogs list and
// what a device query delivers. Texts are in the system code page (GBK on the target systems).
#pragma once

#include <string>

struct DeviceRecord {
    int groupId = 0;
    std::string groupName;
    std::string phoneName;
    std::string deviceKey;  // unique; selection sets hold these keys
    bool listed = false;    // the device may be offered at all
    std::string deviceVersion;
    int connId = -1;  // -1 while the device is not connected
    bool idle = false;
    std::string occupiedDetail;  // not empty: someone else holds the device (the reason)

    bool Connected() const { return connId != -1; }
};

// The group name that stands for every group of a device query.
constexpr const char* kAllDevicesGroup = "全部设备";
