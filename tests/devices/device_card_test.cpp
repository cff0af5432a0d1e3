// The device card: which icon each action and script state shows and where, which script states
// make the device busy, and that hiding the card hides its video card with it.
#include <gtest/gtest.h>

#include <string>

#include "devices/device_ui.h"
#include "ui/label.h"
#include "ui_test_support.h"

namespace {

// A video card that records whether the card let it be seen.
class FakeVideoCard : public ui::CControlUI {
public:
    // Records the visibility the parent card passes down, then calls the base so the control still
    // hides and shows as usual.
    void SetInternVisible(bool visible) override {
        shownByParent = visible;
        ui::CControlUI::SetInternVisible(visible);
    }
    // Starts true, so a video card whose card never hid it counts as seen.
    bool shownByParent = true;
};

TEST(DeviceCard, BusyOnlyWhileTheScriptRunsOrIsPaused) {
    CDeviceUI card(new FakeVideoCard());
    // Covers -1 through 9, past both ends of the icon states, and expects busy only for 5 and 7.
    for (int state = -1; state <= 9; ++state) {
        card.SetScriptState(state);
        EXPECT_EQ(state == 5 || state == 7, card.IsBusy()) << state;
    }
}

TEST(DeviceCard, StateIconsCentredUnderTheCard) {
    CDeviceUI card(new FakeVideoCard());
    // The icons start at (width - 120) / 2; every dest box below is 16 by 16 from there at top 2,
    // so 40,2,56,18.
    card.SetPos(RECT{0, 0, 200, 400});  // iconX = (200 - 120) / 2 = 40
    EXPECT_EQ(40, card.GetIconX());
    const struct {
        int state;
        const char* action;
        const char* script;
    } table[] = {
        {0, "", ""},
        {1, "file='script\\astateover.png' dest='40,2,56,18'",
         "file='script\\sstateover.png' dest='40,2,56,18'"},
        {2, "file='script\\astaterun.png' dest='40,2,56,18'",
         "file='script\\sstaterun.png' dest='40,2,56,18'"},
        {3, "file='script\\astatefail.png' dest='40,2,56,18'",
         "file='script\\sstatefail.png' dest='40,2,56,18'"},
        {4, "file='script\\astaterun.png' dest='40,2,56,18'",
         "file='script\\sstaterun.png' dest='40,2,56,18'"},
        {5, "file='script\\astatefail.png' dest='40,2,56,18'",
         "file='script\\sstaterun.png' dest='40,2,56,18'"},
        {6, "", "file='script\\sstatefail.png' dest='40,2,56,18'"},
        {7, "", "file='script\\sstaterun.png' dest='40,2,56,18'"},
        {8, "", ""},
    };
    // Each state is set as both the action and the script state; an empty string in the table
    // means no image.
    for (const auto& row : table) {
        card.SetActionState(row.state);
        card.SetScriptState(row.state);
        EXPECT_EQ(row.action, card.ActionLabel()->GetBkImage()) << row.state;
        EXPECT_EQ(row.script, card.ScriptLabel()->GetBkImage()) << row.state;
        // A label is shown exactly when it has an image; *row.action != 0 tests for a non-empty
        // string.
        EXPECT_EQ(*row.action != 0, card.ActionLabel()->IsOwnVisible()) << row.state;
        EXPECT_EQ(*row.script != 0, card.ScriptLabel()->IsOwnVisible()) << row.state;
        if (*row.action) {
            // The action label is as wide as the right edge of its icon, iconX + 16 = 56.
            EXPECT_EQ(56, card.ActionLabel()->GetFixedWidth());
        }
        // The script label keeps height 20 whether or not it is shown.
        EXPECT_EQ(20, card.ScriptLabel()->GetFixedHeight());
    }
    // A new width moves the icons that are shown.
    card.SetScriptState(5);
    // Only the position changes here, yet the image is rebuilt: iconX 90 gives dest 90..106, and
    // the label width follows to 106.
    card.SetPos(RECT{0, 0, 300, 400});  // (300 - 120) / 2 = 90
    EXPECT_EQ("file='script\\sstaterun.png' dest='90,2,106,18'", card.ScriptLabel()->GetBkImage());
    EXPECT_EQ(106, card.ScriptLabel()->GetFixedWidth());
}

TEST(DeviceCard, IconsAreDrawnOnScreenAndHidingTheCardHidesTheVideo) {
    // A white ground lets the icon pixels be told apart in the screenshot.
    const char* layout = u8R"(<VerticalLayout name="host" bkcolor="#FFFFFFFF"/>)";
    test::CTextLayoutWindow window(std::string("<Window size=\"220,300\">") + layout + "</Window>");
    // The window is 220 wide, so iconX = (220 - 120) / 2 = 50, as checked below.
    ASSERT_NE(nullptr, window.Create(nullptr, "card", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 50, 50));
    auto* video = new FakeVideoCard();
    video->SetBkColor(0xFF000000);
    auto* card = new CDeviceUI(video);
    static_cast<ui::CContainerUI*>(window.FindControl("host"))->Add(card);
    card->SetScriptState(5);
    card->SetActionState(3);
    // Pumps messages so the card is laid out and painted before the screenshot.
    test::PumpFor(200);
    const test::Picture picture = test::Screenshot(window.GetHWND(), "device_card");
    const RECT scriptLine = card->ScriptLabel()->GetPos();
    const RECT actionLine = card->ActionLabel()->GetPos();
    // The icon boxes repeat dest 50..66 by 2..18, relative to each label's own position.
    RECT scriptIcon{scriptLine.left + 50, scriptLine.top + 2, scriptLine.left + 66, scriptLine.top + 18};
    RECT actionIcon{actionLine.left + 50, actionLine.top + 2, actionLine.left + 66, actionLine.top + 18};
    EXPECT_EQ(50, card->GetIconX());
    // Something other than the white ground is drawn where each icon goes, and nothing left of it.
    EXPECT_LT(picture.CountNear(scriptIcon, 0xFFFFFF, 8), 16 * 16 - 20);
    EXPECT_LT(picture.CountNear(actionIcon, 0xFFFFFF, 8), 16 * 16 - 20);
    RECT leftOfIcon{scriptLine.left, scriptLine.top, scriptLine.left + 48, scriptLine.bottom};
    // The strip of 48 columns by the 20-pixel line height (960 pixels) must be all white, ending 2
    // pixels short of the icon at 50.
    EXPECT_EQ(48 * 20, picture.CountNear(leftOfIcon, 0xFFFFFF, 8));

    // Hiding the card reaches the video card through SetInternVisible, which flips shownByParent.
    card->SetVisible(false);
    EXPECT_FALSE(video->shownByParent);
    card->SetVisible(true);
    EXPECT_TRUE(video->shownByParent);
    DestroyWindow(window.GetHWND());
}

}  // namespace
