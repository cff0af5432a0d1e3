// Device cards follow the script states their phones report over the agent connection. Reports
// arrive on the connection's own thread; each is handed to the cards' window thread
// (PostWindowTask), whose window runs it when it handles kWindowTaskMessage with RunPostedTask.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

class CAgentConnectionManager;
class CDeviceUI;

// The card of a device key, or nullptr when the window shows none (called on the window thread).
using DeviceCardFinder = std::function<CDeviceUI*(const std::string& deviceKey)>;

// From now on every script report of `connection` sets the script state of the device's card.
void FollowScriptStates(CAgentConnectionManager& connection, HWND cardsWindow, DeviceCardFinder findCard);
