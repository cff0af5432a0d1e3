// The card of one device in the group-control window: its video card above two state lines, the
// action state and the script state, each an icon centred under the card.
#pragma once

#include <string>

#include "ui/container.h"

namespace ui {
class CLabelUI;
}

class CDeviceUI : public ui::CVerticalLayoutUI {
public:
    // Script states while the script runs or is paused: the device is busy.
    static constexpr int kScriptRunning = 5;
    static constexpr int kScriptPaused = 7;

    // `videoCard` (owned from now on) is the card's upper part, the device's video surface.
    explicit CDeviceUI(ui::CControlUI* videoCard);

    const char* GetClass() const override { return "DeviceUI"; }
    void* GetInterface(const char* name) override;

    void SetActionState(int state);
    int GetActionState() const { return actionState_; }
    void SetScriptState(int state);
    int GetScriptState() const { return scriptState_; }
    // A running or paused script holds the device: runs leave it out.
    bool IsBusy() const { return scriptState_ == kScriptRunning || scriptState_ == kScriptPaused; }

    // Icon of a state, or "" for none.
    static std::string ActionIcon(int state);
    static std::string ScriptIcon(int state);

    ui::CControlUI* VideoCard() const { return videoCard_; }
    ui::CLabelUI* ActionLabel() const { return actionLabel_; }
    ui::CLabelUI* ScriptLabel() const { return scriptLabel_; }
    int GetIconX() const { return iconX_; }

    void SetPos(RECT rc) override;

private:
    void ShowIcon(ui::CLabelUI* label, const std::string& icon);
    void RefreshIcons();

    ui::CControlUI* videoCard_;  // borrowed: item 0 of this layout
    ui::CLabelUI* actionLabel_;  // borrowed
    ui::CLabelUI* scriptLabel_;  // borrowed
    int actionState_ = 0;
    int scriptState_ = 0;
    int iconX_ = 0;
};
