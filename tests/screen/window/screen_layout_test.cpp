// What the phone window shows in each mode, its size limits and how the tool column fits the
// window's size.
#include <gtest/gtest.h>

#include "screen_fixture.h"
#include "ui/button.h"
#include "ui/container.h"

using namespace screen_test;

namespace {

// Returns false both when the control is absent and when it is not an option control, because
// dynamic_cast yields null, so such a control reads as unselected.
bool Selected(ScreenWindow& window, const char* name) {
    auto* option = dynamic_cast<ui::COptionUI*>(window.Control(name));
    return option != nullptr && option->IsSelected();
}

}  // namespace

TEST(ScreenLayout, TitleAndHiddenStatisticsButtons) {
    // The names are passed as JSON-quoted strings. The title label shows device and phone
    // together, while the window caption holds only the device name.
    ScreenWindow window(MakeParams({{"szDevName", "\"云手机01\""}, {"szPhoneName", "\"华为P30\""}}));
    EXPECT_EQ(window.Control("title")->GetText(), "云手机01(华为P30)");
    EXPECT_FALSE(window.Visible("ocrbtn"));
    // Checks the control's own visibility flag rather than going through the window's Visible
    // helper.
    EXPECT_FALSE(window.Control("exocrbtn")->IsOwnVisible());
    EXPECT_FALSE(window.Visible("macrobtn"));
    EXPECT_FALSE(window.Visible("recodebk"));
    char caption[64] = {};
    GetWindowTextA(window.Hwnd(), caption, sizeof(caption));
    EXPECT_STREQ(caption, "云手机01");
}

TEST(ScreenLayout, SwitchesFollowTheLaunchValues) {
    // One row holds three launch values, given as strings, and the expected state of the sync,
    // screenshot, preview, video and root controls.
    struct Case {
        const char* showMult;
        const char* pngMode;
        const char* isRoot;
        bool syncShown;
        const char* syncText;
        bool screenshotShown;
        bool previewSelected;
        const char* previewText;
        bool videoShown;
        bool rootSelected;
    };
    // Reading across the rows: nShowMult 0 hides sync, and 1 changes its text. nPngMode 1 hides
    // screenshot and video and clears the preview selection. nIsRoot 1 selects both root options.
    const Case cases[] = {
        {"0", "0", "0", false, "暂停同步", true, true, "开启预览", true, false},
        {"1", "0", "1", true, "启动同步", true, true, "开启预览", true, true},
        {"2", "1", "0", true, "暂停同步", false, false, "结束预览", false, false},
        {"2", "0", "1", true, "暂停同步", false, true, "开启预览", true, true},
    };
    for (const Case& c : cases) {
        // Labels any failure with its row's launch values, since all rows run in one test.
        SCOPED_TRACE(std::string("nShowMult ") + c.showMult + " nPngMode " + c.pngMode + " nIsRoot " +
                     c.isRoot);
        ScreenWindow window(
            MakeParams({{"nShowMult", c.showMult}, {"nPngMode", c.pngMode}, {"nIsRoot", c.isRoot}}));
        EXPECT_EQ(window.Visible("multbtn"), c.syncShown);
        EXPECT_EQ(window.Control("multbtn")->GetText(), c.syncText);
        EXPECT_TRUE(Selected(window, "multbtn"));  // the layout's selection, never set from the value
        EXPECT_EQ(window.Visible("snopshotbtn"), c.screenshotShown);
        EXPECT_TRUE(window.Visible("pngbtn"));
        EXPECT_EQ(Selected(window, "pngbtn"), c.previewSelected);
        EXPECT_EQ(window.Control("pngbtn")->GetText(), c.previewText);
        EXPECT_EQ(window.Visible("vediobk"), c.videoShown);
        // In every row exactly one of the video area and the picture area is shown.
        EXPECT_EQ(window.Control("picbk")->IsOwnVisible(), !c.videoShown);
        EXPECT_EQ(Selected(window, "rootbtn"), c.rootSelected);
        EXPECT_EQ(Selected(window, "exrootbtn"), c.rootSelected);
    }
}

// Portrait limits are 345x590 to 750x1310. Orientation 0 swaps width and height. The extra bar
// then adds 30 to both widths: 590 becomes 620 and 1310 becomes 1340.
TEST(ScreenLayout, SizeLimitsByOrientationAndExtraColumn) {
    // Removed before and after, so no size saved by another run sets the window's starting size.
    RemoveGeometryFile();
    ScreenWindow window(MakeParams());
    EXPECT_EQ(window.Dlg().GetMinInfo().cx, 345);
    EXPECT_EQ(window.Dlg().GetMinInfo().cy, 590);
    EXPECT_EQ(window.Dlg().GetMaxInfo().cx, 750);
    EXPECT_EQ(window.Dlg().GetMaxInfo().cy, 1310);
    window.Dlg().SetOrientation(0);
    EXPECT_EQ(window.Dlg().GetMinInfo().cx, 590);
    EXPECT_EQ(window.Dlg().GetMinInfo().cy, 345);
    EXPECT_EQ(window.Dlg().GetMaxInfo().cx, 1310);
    EXPECT_EQ(window.Dlg().GetMaxInfo().cy, 750);
    window.Dlg().ToggleExtraBar();
    EXPECT_EQ(window.Dlg().GetMinInfo().cx, 620);
    EXPECT_EQ(window.Dlg().GetMaxInfo().cx, 1340);
    RemoveGeometryFile();
}

// Recording mode adds 30 to both height limits (590 to 620, 1310 to 1340) and starts the window
// 860 high.
TEST(ScreenLayout, RecordingModeAddsTheBarToTheLimits) {
    RemoveGeometryFile();
    ScreenWindow window(MakeParams({{"nVideoMode", "1"}}));
    EXPECT_EQ(window.Dlg().GetMinInfo().cy, 620);
    EXPECT_EQ(window.Dlg().GetMaxInfo().cy, 1340);
    EXPECT_EQ(window.WindowSize().cy, 860);
    RemoveGeometryFile();
}

TEST(ScreenLayout, ToolColumnFitsTheLandscapeWidth) {
    // In landscape the window's height is the phone's short side: 619 is one pixel too short for
    // the whole column, 620 is the smallest that holds it.
    struct Case {
        // The window height set in landscape.
        int shortSide;
        // Whether the full column shows; when it does not, the menu button shows instead.
        bool toolsShown;
        int padding;
    };
    // Worked rows: 620 gives padding 17 and a column of 4*17+189 = 257; 700 gives 20 and 269; 400
    // gives 11 with the column hidden.
    const Case cases[] = {{619, false, 17}, {620, true, 17}, {700, true, 20}, {400, false, 11}};
    RemoveGeometryFile();
    ScreenWindow window(MakeParams());
    window.Dlg().SetOrientation(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortSide);
        // Only the height varies, and the width stays 1000. SWP_NOMOVE makes the 0,0 position
        // ignored.
        SetWindowPos(window.Hwnd(), nullptr, 0, 0, 1000, c.shortSide, SWP_NOMOVE | SWP_NOZORDER);
        // Lets the resize messages be handled before the layout is checked.
        Pump(20);
        // In landscape the saved width is the window height, that is, the phone's short side.
        EXPECT_EQ(window.Dlg().SavedWidth(), c.shortSide);
        EXPECT_EQ(window.Control("tools")->IsOwnVisible(), c.toolsShown);
        EXPECT_EQ(window.Control("menubtn")->IsOwnVisible(), !c.toolsShown);
        EXPECT_FALSE(window.Control("toolsexbk")->IsOwnVisible());  // the extra column is not open
        EXPECT_EQ(static_cast<ui::CContainerUI*>(window.Control("toolsup"))->GetChildPadding(), c.padding);
        // The column is a fixed 189 plus four paddings.
        EXPECT_EQ(window.Control("tools")->GetFixedHeight(), 4 * c.padding + 189);
    }
    window.Dlg().ToggleExtraBar();  // the more button
    Pump(20);
    EXPECT_TRUE(window.Control("toolsexbk")->IsOwnVisible());
    RemoveGeometryFile();
}

TEST(ScreenLayout, ToolColumnHeightsInPortraitAreCapped) {
    struct Case {
        int height;
        int padding;
    };
    // The 1310 maximum height caps padding at 20; 830 gives 14 and the 590 minimum gives 10. At
    // 20, tools is 269, toolsmid 42 and toolsdown 146.
    const Case cases[] = {{1310, 20}, {830, 14}, {590, 10}};
    RemoveGeometryFile();
    ScreenWindow window(MakeParams());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        // A width of 480 lies inside the portrait limits of 345 to 750.
        SetWindowPos(window.Hwnd(), nullptr, 0, 0, 480, c.height, SWP_NOMOVE | SWP_NOZORDER);
        Pump(20);
        EXPECT_TRUE(window.Control("tools")->IsOwnVisible());
        EXPECT_FALSE(window.Control("menubtn")->IsOwnVisible());
        EXPECT_EQ(window.Control("tools")->GetFixedHeight(), 4 * c.padding + 189);
        EXPECT_EQ(window.Control("toolsmid")->GetFixedHeight(), c.padding + 22);
        EXPECT_EQ(window.Control("toolsdown")->GetFixedHeight(), 3 * c.padding + 86);
    }
    RemoveGeometryFile();
}
