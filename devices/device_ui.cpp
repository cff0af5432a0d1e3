/*
 * Builds a device card as a vertical layout of the video card over a 40-pixel area of two 20-pixel
 * state labels, and shows each state as a 16-pixel icon drawn at iconX_. Setting a state maps it
 * to an icon path and redraws or hides its label; SetPos recomputes iconX_ from the width and
 * redraws the visible icons when it moved.
 */
#include "devices/device_ui.h"

#include <cstdio>
#include <cstring>

#include "ui/label.h"

namespace {
constexpr int kStateAreaHeight = 40;
constexpr int kStateLineHeight = 20;
constexpr int kIconSize = 16;
}  // namespace

CDeviceUI::CDeviceUI(ui::CControlUI* videoCard)
    : videoCard_(videoCard), actionLabel_(new ui::CLabelUI()), scriptLabel_(new ui::CLabelUI()) {
    Add(videoCard_);
    auto* states = new ui::CVerticalLayoutUI();
    states->SetFixedHeight(kStateAreaHeight);
    for (ui::CLabelUI* label : {actionLabel_, scriptLabel_}) {
        label->SetFixedHeight(kStateLineHeight);
        label->SetVisible(false);
        states->Add(label);
    }
    actionLabel_->SetName("actionstate");
    scriptLabel_->SetName("scriptstate");
    Add(states);
}

void* CDeviceUI::GetInterface(const char* name) {
    return std::strcmp(name, "Device") == 0 ? this : ui::CVerticalLayoutUI::GetInterface(name);
}

// States 2 and 4 share the running icon and 3 and 5 the failed one; 0 and any unlisted state give
// "" and hide the label.
std::string CDeviceUI::ActionIcon(int state) {
    switch (state) {
        case 1:
            return "script\\astateover.png";
        case 2:
        case 4:
            return "script\\astaterun.png";
        case 3:
        case 5:
            return "script\\astatefail.png";
        default:
            return std::string();
    }
}

std::string CDeviceUI::ScriptIcon(int state) {
    switch (state) {
        case 1:
            return "script\\sstateover.png";
        case 3:
        case 6:
            return "script\\sstatefail.png";
        case 2:
        case 4:
        case 5:
        case 7:
            return "script\\sstaterun.png";
        default:
            return std::string();
    }
}

void CDeviceUI::SetActionState(int state) {
    actionState_ = state;
    ShowIcon(actionLabel_, ActionIcon(state));
}

void CDeviceUI::SetScriptState(int state) {
    scriptState_ = state;
    ShowIcon(scriptLabel_, ScriptIcon(state));
}

void CDeviceUI::ShowIcon(ui::CLabelUI* label, const std::string& icon) {
    if (icon.empty()) {
        label->SetBkImage(std::string());
        label->SetVisible(false);
        return;
    }
    char desc[160];
    // The image is drawn from x to x+16 and the label is widened to x+16 so the drawing is not
    // clipped.
    std::snprintf(desc, sizeof desc, "file='%s' dest='%d,2,%d,18'", icon.c_str(), iconX_, iconX_ + kIconSize);
    label->SetBkImage(desc);
    label->SetFixedWidth(iconX_ + kIconSize);
    label->SetVisible(true);
}

void CDeviceUI::RefreshIcons() {
    if (actionLabel_->IsOwnVisible()) ShowIcon(actionLabel_, ActionIcon(actionState_));
    if (scriptLabel_->IsOwnVisible()) ShowIcon(scriptLabel_, ScriptIcon(scriptState_));
}

void CDeviceUI::SetPos(RECT rc) {
    // Centres a 120-pixel span: a card 200 wide gives x = 40, so icons occupy 40..56; only a
    // changed x redraws them.
    const int x = ((rc.right - rc.left) - 120) / 2;
    if (x != iconX_) {
        iconX_ = x;
        RefreshIcons();
    }
    ui::CVerticalLayoutUI::SetPos(rc);
}
