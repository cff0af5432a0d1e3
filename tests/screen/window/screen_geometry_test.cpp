// The window's size survives a restart; without a saved size it opens at 480 × 830, centred.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "screen_fixture.h"

using namespace screen_test;

namespace {

// Reads the file in binary so the \r\n line ends survive for exact comparison; a missing file
// gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(ScreenGeometry, DefaultSizeIsCentredOnTheWorkArea) {
    RemoveGeometryFile();
    ScreenWindow window(MakeParams());
    const SIZE size = window.WindowSize();
    EXPECT_EQ(size.cx, 480);
    EXPECT_EQ(size.cy, 830);
    RECT rc, work;
    GetWindowRect(window.Hwnd(), &rc);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // Centres are compared within 1 pixel because halving odd sums truncates.
    EXPECT_NEAR((rc.left + rc.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((rc.top + rc.bottom) / 2, (work.top + work.bottom) / 2, 1);
}

TEST(ScreenGeometry, ResizedWindowIsSavedAndRestored) {
    RemoveGeometryFile();
    {
        ScreenWindow window(MakeParams());
        SetWindowPos(window.Hwnd(), nullptr, 0, 0, 700, 1200, SWP_NOMOVE | SWP_NOZORDER);
        Pump(20);
    }
    // Saved as an INI section with width before height and \r\n line ends.
    EXPECT_EQ(ReadFile(GeometryFile()), "[screen]\r\nwidth=700\r\nheight=1200\r\n");
    ScreenWindow again(MakeParams());
    EXPECT_EQ(again.WindowSize().cx, 700);
    EXPECT_EQ(again.WindowSize().cy, 1200);
    RemoveGeometryFile();
}

// In landscape the window is saved height × (saved width + 30-pixel bar): resizing to 900 × 530
// saves width 530 − 30 = 500 and height 900, and portrait then opens at 500 × 930.
TEST(ScreenGeometry, LandscapeSizesAreSavedInPortraitTerms) {
    RemoveGeometryFile();
    ScreenWindow window(MakeParams({{"nVideoMode", "1"}}));
    window.Dlg().SetOrientation(0);
    Pump(20);
    // Landscape: height × (width + bar).
    EXPECT_EQ(window.WindowSize().cx, 830);
    EXPECT_EQ(window.WindowSize().cy, 480 + 30);
    SetWindowPos(window.Hwnd(), nullptr, 0, 0, 900, 530, SWP_NOMOVE | SWP_NOZORDER);
    Pump(20);
    EXPECT_EQ(ReadFile(GeometryFile()), "[screen]\r\nwidth=500\r\nheight=900\r\n");
    window.Dlg().SetOrientation(3);
    Pump(20);
    EXPECT_EQ(window.WindowSize().cx, 500);
    EXPECT_EQ(window.WindowSize().cy, 930);
    RemoveGeometryFile();
}

TEST(ScreenGeometry, TurnsWithTheExtraColumnShownKeepTheSize) {
    RemoveGeometryFile();
    ScreenWindow window(MakeParams());
    window.Dlg().SetOrientation(0);
    Pump(20);
    // The expected 860 × 480 shows the extra column's 30 pixels added to the 830 width.
    window.Dlg().ToggleExtraBar();  // 480 wide in landscape: "more" shows the extra column
    Pump(20);
    ASSERT_TRUE(window.Dlg().ExtraBarShown());
    EXPECT_EQ(window.WindowSize().cx, 830 + 30);
    EXPECT_EQ(window.WindowSize().cy, 480);
    // Each round turns through both orientations and ends with two landscape notices in a row; the
    // size, the saved values and the file must stay unchanged.
    for (int turn = 0; turn < 4; ++turn) {
        SCOPED_TRACE(turn);
        // Even rounds go 0, 1, 0 and odd rounds go 1, 0, 0.
        window.Dlg().SetOrientation(turn % 2 == 0 ? 0 : 1);  // landscape again, then portrait
        Pump(20);
        window.Dlg().SetOrientation(turn % 2 == 0 ? 1 : 0);
        Pump(20);
        window.Dlg().SetOrientation(0);  // a second landscape notice in a row
        Pump(20);
        EXPECT_EQ(window.WindowSize().cx, 830 + 30);
        EXPECT_EQ(window.WindowSize().cy, 480);
        EXPECT_EQ(window.Dlg().SavedWidth(), 480);
        EXPECT_EQ(window.Dlg().SavedHeight(), 830);
        EXPECT_EQ(ReadFile(GeometryFile()), "[screen]\r\nwidth=480\r\nheight=830\r\n");
    }
    window.Dlg().SetOrientation(3);
    Pump(20);
    EXPECT_EQ(window.WindowSize().cx, 480);
    EXPECT_EQ(window.WindowSize().cy, 830);
    RemoveGeometryFile();
}

// In each of the four video modes, growing the window by 100 pixels must grow the "vedio" control
// by exactly 100.
TEST(ScreenGeometry, ASizeChangeLaysTheWindowOutAnew) {
    // In every mode the phone's picture takes what the window gains (in the recording modes no
    // tool column is laid out on a size change, so only the window's own layout does it).
    for (const char* mode : {"0", "1", "2", "3"}) {
        SCOPED_TRACE(mode);
        RemoveGeometryFile();
        ScreenWindow window(MakeParams({{"nVideoMode", mode}}));
        Pump(50);
        const RECT before = window.Control("vedio")->GetPos();
        const SIZE size = window.WindowSize();
        SetWindowPos(window.Hwnd(), nullptr, 0, 0, size.cx, size.cy + 100, SWP_NOMOVE | SWP_NOZORDER);
        // Polled because the new layout arrives after SetWindowPos returns.
        EXPECT_TRUE(PumpUntil(
            [&] {
                const RECT after = window.Control("vedio")->GetPos();
                return after.bottom - after.top == before.bottom - before.top + 100;
            },
            2000));
    }
    RemoveGeometryFile();
}

TEST(ScreenGeometry, DamagedOrMissingValuesFallBackToDefaults) {
    RemoveGeometryFile();
    {
        std::ofstream out(GeometryFile(), std::ios::binary);
        // An empty height and a non-numeric width must both fall back to the defaults 480 and 830.
        out << "[screen]\r\nheight=\r\nwidth=garbage\r\n";
    }
    ScreenWindow window(MakeParams());
    EXPECT_EQ(window.Dlg().SavedWidth(), 480);
    EXPECT_EQ(window.Dlg().SavedHeight(), 830);
    RemoveGeometryFile();
}
