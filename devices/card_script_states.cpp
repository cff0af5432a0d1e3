/*
 * Turns each script report of the connection into a task on the cards' window thread, where the
 * card is looked up when the task runs and is skipped when absent.
 */
#include "devices/card_script_states.h"

#include "common/window_post.h"
#include "devices/device_ui.h"
#include "protocol/agent_connection_manager.h"

void FollowScriptStates(CAgentConnectionManager& connection, HWND cardsWindow, DeviceCardFinder findCard) {
    connection.SetScriptStateListener(
        [cardsWindow, findCard](const std::string& deviceKey, const std::string&, int status) {
            PostWindowTask(cardsWindow, [findCard, deviceKey, status] {
                if (CDeviceUI* card = findCard(deviceKey)) card->SetScriptState(status);
            });
        });
}
