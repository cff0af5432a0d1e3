// Mouse points on the drawn picture become phone fractions; drags are thinned out; the texts of
// the events are exact.
#include <gtest/gtest.h>

#include "screen/input_events.h"
#include "screen/touch_mapping.h"

namespace {

// One press to map: the geometry, which the cases read as the picture's left and top inside the
// child, its width and height, the phone's 720 x 1280 size and the rotation, then the mouse point
// and what should come of it.
struct MapCase {
    const char* name;
    TouchGeometry geometry;
    // These are child-window pixels, and the picture's offset is taken off first: in the letterbox
    // case 190 - 100 = 90 of 360 and 180 - 20 = 160 of 640 both give 0.25.
    int x, y;
    bool inside;       // a press there is sent
    const char* json;  // the press's text when inside
};

// 720 x 1280 phone; pictures letterboxed inside a wider child window.
const MapCase kMapCases[] = {
    {"centre upright",
     {0, 0, 360, 640, 720, 1280, 0},
     180,
     320,
     true,
     R"({"szFun":"FunOnTouchEvent","nOrderID":123456,"jsonData":{"count":1,"status":0,"type":0,"points":[{"id":0,"x":0.500000,"y":0.500000}]}})"},
    {"letterbox offset",
     {100, 20, 360, 640, 720, 1280, 0},
     190,
     180,
     true,
     R"({"szFun":"FunOnTouchEvent","nOrderID":123456,"jsonData":{"count":1,"status":0,"type":0,"points":[{"id":0,"x":0.250000,"y":0.250000}]}})"},
    {"top-left corner",
     {100, 20, 360, 640, 720, 1280, 0},
     100,
     20,
     true,
     R"({"szFun":"FunOnTouchEvent","nOrderID":123456,"jsonData":{"count":1,"status":0,"type":0,"points":[{"id":0,"x":0,"y":0}]}})"},
    {"left of the picture", {100, 20, 360, 640, 720, 1280, 0}, 99, 100, false, nullptr},
    {"above the picture", {100, 20, 360, 640, 720, 1280, 0}, 150, 19, false, nullptr},
    {"right edge is outside the phone", {0, 0, 360, 640, 720, 1280, 0}, 360, 100, false, nullptr},
    {"bottom edge is outside the phone", {0, 0, 360, 640, 720, 1280, 0}, 100, 640, false, nullptr},
    {"past the picture", {0, 0, 360, 640, 720, 1280, 0}, 400, 100, false, nullptr},
    {"third of the way",
     {0, 0, 300, 600, 720, 1280, 0},
     100,
     200,
     true,
     R"({"szFun":"FunOnTouchEvent","nOrderID":123456,"jsonData":{"count":1,"status":0,"type":0,"points":[{"id":0,"x":0.333333,"y":0.333333}]}})"},
    // Turned pictures (landscape-shaped, 640 x 360): the picture's y is the phone's x.
    {"turned centre rotation 1",
     {0, 0, 640, 360, 720, 1280, 1},
     320,
     180,
     true,
     R"({"szFun":"FunOnTouchEvent","nOrderID":123456,"jsonData":{"count":1,"status":0,"type":0,"points":[{"id":0,"x":0.500000,"y":0.500000}]}})"},
    {"turned rotation 3 near top-right",
     {0, 0, 640, 360, 720, 1280, 3},
     639,
     90,
     true,
     R"({"szFun":"FunOnTouchEvent","nOrderID":123456,"jsonData":{"count":1,"status":0,"type":0,"points":[{"id":0,"x":0.250000,"y":0.001563}]}})"},
    {"turned rotation 2 origin is below the phone", {0, 0, 640, 360, 720, 1280, 2}, 0, 0, false, nullptr},
    {"turned right edge is the phone's top",
     {0, 0, 640, 360, 720, 1280, 1},
     640,
     0,
     true,
     R"({"szFun":"FunOnTouchEvent","nOrderID":123456,"jsonData":{"count":1,"status":0,"type":0,"points":[{"id":0,"x":0,"y":0}]}})"},
};

// Each case starts from a fresh TouchState, so no press carries over between cases. On an upright
// picture x = 360 of a 360-wide picture is already outside, yet on a turned picture x = 640 is the
// phone's top and maps to 0,0. In the rotation 3 case 90 of 360 gives 0.25, and 0.001563 is 1/640
// rounded to six places.
TEST(MapTouch, PressesAcrossRotationsLetterboxAndOutside) {
    for (const MapCase& c : kMapCases) {
        SCOPED_TRACE(c.name);
        TouchState state;
        TouchEvent event;
        const MapResult result = MapTouch(c.geometry, state, c.x, c.y, kTouchKindPress, &event);
        if (!c.inside) {
            // An outside press is not a missing picture: it gives Nothing, not NoPicture, and must
            // leave the state unpressed.
            EXPECT_EQ(result, MapResult::Nothing);
            EXPECT_FALSE(state.pressed);
            continue;
        }
        ASSERT_EQ(result, MapResult::Send);
        EXPECT_TRUE(state.pressed);
        // The order id and recode flag are fixed, so only the mapped point can differ. A zero
        // coordinate prints as a bare 0, as in the top-left corner case.
        EXPECT_EQ(BuildTouchJson(123456, event.status, event.points, false), c.json);
    }
}

// Both a default geometry and one with a zero-sized picture leave no area to divide by. MapTouch
// must answer NoPicture before it maps anything, and it must leave no press behind.
TEST(MapTouch, WithoutPictureNothingIsMappedAndNothingDividesByZero) {
    const TouchGeometry noPlayer{};
    const TouchGeometry noRect{0, 0, 0, 0, 720, 1280, 0};
    for (const TouchGeometry& g : {noPlayer, noRect}) {
        TouchState state;
        TouchEvent event;
        EXPECT_EQ(MapTouch(g, state, 0, 0, kTouchKindPress, &event), MapResult::NoPicture);
        EXPECT_FALSE(state.pressed);
    }
}

// The move goes out with count 2 and status 2: point 0 keeps the press at 0.5,0.5, and point 1 is
// the new point, 90/360 and 160/640, both 0.25.
TEST(MapTouch, PressMoveReleaseTexts) {
    const TouchGeometry g{0, 0, 360, 640, 720, 1280, 0};
    TouchState state;
    TouchEvent event;
    ASSERT_EQ(MapTouch(g, state, 180, 320, kTouchKindPress, &event), MapResult::Send);
    ASSERT_EQ(MapTouch(g, state, 90, 160, kTouchKindMove, &event), MapResult::Send);
    EXPECT_EQ(
        BuildTouchJson(123456, event.status, event.points, false),
        R"({"szFun":"FunOnTouchEvent","nOrderID":123456,"jsonData":{"count":2,"status":2,"type":0,"points":[{"id":0,"x":0.500000,"y":0.500000},{"id":1,"x":0.250000,"y":0.250000}]}})");
    // The release goes out at the last point sent, not where the button came up.
    ASSERT_EQ(MapTouch(g, state, 300, 600, kTouchKindRelease, &event), MapResult::Send);
    // Passing true adds "recode":true after jsonData. The release has count 1 and status 1, at
    // 0.25,0.25 and not at 300,600.
    EXPECT_EQ(
        BuildTouchJson(123456, event.status, event.points, true),
        R"({"szFun":"FunOnTouchEvent","nOrderID":123456,"jsonData":{"count":1,"status":1,"type":0,"points":[{"id":0,"x":0.250000,"y":0.250000}]},"recode":true})");
    // The release clears the press and resets the stored last point to 0.
    EXPECT_FALSE(state.pressed);
    EXPECT_EQ(state.lastPoint.x, 0.0f);
}

// The press at 36,64 maps to 0.1,0.1. The move to x = 500 lies past the 360-wide picture, so
// MapTouch sends a release at that last point instead of a move, and it clears the press.
TEST(MapTouch, DraggingOutReleasesOnceAndLaterMovesSendNothing) {
    const TouchGeometry g{0, 0, 360, 640, 720, 1280, 0};
    TouchState state;
    TouchEvent event;
    ASSERT_EQ(MapTouch(g, state, 36, 64, kTouchKindPress, &event), MapResult::Send);
    ASSERT_EQ(MapTouch(g, state, 500, 64, kTouchKindMove, &event), MapResult::Send);
    EXPECT_EQ(event.status, kTouchRelease);
    ASSERT_EQ(event.points.size(), 1u);
    EXPECT_FLOAT_EQ(event.points[0].x, 0.1f);
    // With the press gone, later moves and the button coming up both give Nothing, so the release
    // is never sent twice.
    EXPECT_EQ(MapTouch(g, state, 100, 64, kTouchKindMove, &event), MapResult::Nothing);
    EXPECT_EQ(MapTouch(g, state, 100, 64, kTouchKindRelease, &event), MapResult::Nothing);
    // A press outside sends nothing and leaves no press behind.
    EXPECT_EQ(MapTouch(g, state, -5, 64, kTouchKindPress, &event), MapResult::Nothing);
    EXPECT_FALSE(state.pressed);
}

// After OnPressOrRelease the first move only marks the start. A move passes when it is at least 5
// pixels from the last passed point (or the mark) along x or along y, not by straight distance:
// 104,104 is 5.7 away yet is dropped. The first passing move is not timed (1002 is 1 ms after
// 1001). Each later one also needs 10 ms since the last move seen, whether it passed or not.
TEST(TouchFilter, FirstMoveMarksThenFivePixelsAndTenMilliseconds) {
    CTouchFilter filter;
    filter.OnPressOrRelease();
    EXPECT_FALSE(filter.PassMove(100, 100, 1000));  // only marks where the drag starts
    EXPECT_FALSE(filter.PassMove(104, 104, 1001));  // 4 pixels: dropped
    EXPECT_TRUE(filter.PassMove(105, 100, 1002));   // 5 pixels in x, first timed move
    EXPECT_FALSE(filter.PassMove(110, 100, 1011));  // 9 ms after the last: dropped
    // The dropped move still counted as the time of the last move.
    EXPECT_FALSE(filter.PassMove(110, 100, 1020));
    EXPECT_FALSE(filter.PassMove(110, 106, 1021));  // far enough, but 1 ms after the last
    EXPECT_TRUE(filter.PassMove(110, 106, 1031));   // 10 ms later
    EXPECT_FALSE(filter.PassMove(112, 108, 1100));  // under 5 px from 110,106
    // A new press or release resets both the mark and the timing, so 300,305 passes only 1 ms
    // after the new mark.
    filter.OnPressOrRelease();
    EXPECT_FALSE(filter.PassMove(300, 300, 1101));
    EXPECT_TRUE(filter.PassMove(300, 305, 1102));
}

TEST(InputEventTexts, KeysTextsAndNumbers) {
    EXPECT_EQ(BuildKeyButtonJson("FunOnKeyBack", 123456, true),
              R"({"szFun":"FunOnKeyBack","nOrderID":123456,"recode":true})");
    EXPECT_EQ(BuildKeyButtonJson("FunOnKeyVolumeUp", 7, false),
              R"({"szFun":"FunOnKeyVolumeUp","nOrderID":7})");
    // The quote and the backslash come out escaped.
    EXPECT_EQ(BuildTextEventJson("FunOnInputText", 1, "a\"\\"),
              R"({"szFun":"FunOnInputText","nOrderID":1,"szText":"a\"\\"})");
    // Read as unsigned 32 bits, -1294967296 is 4294967296 - 1294967296 = 3000000000.
    EXPECT_EQ(BuildOrderIdJson(-1294967296), R"({"nOrderID":3000000000})");
    EXPECT_EQ(FormatJsonNumber(0.5f), "0.500000");
    EXPECT_EQ(FormatJsonNumber(0.0), "0");
    EXPECT_EQ(FormatJsonNumber(0.999999f), "0.999999");
    // A value too small for six decimals switches to exponent form instead of printing 0.000000.
    EXPECT_EQ(FormatJsonNumber(1e-7), "1.000000e-07");
}

}  // namespace
