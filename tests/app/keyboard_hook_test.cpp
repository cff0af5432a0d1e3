// Which key-downs the system-wide keyboard hook turns into recording actions.
#include <gtest/gtest.h>

#include "app/keyboard_hook.h"

// Only bare F4, F5 and F6 map to start, pause and stop; any modifier, alone or all together, and
// neighbouring keys F3, F7 or a letter give kNone.
TEST(KeyboardHook, FunctionKeysWithoutModifiersSelectTheRecordingActions) {
    struct Case {
        DWORD key;
        bool ctrl, shift, alt;
        HookAction action;
    };
    const Case cases[] = {
        {VK_F4, false, false, false, HookAction::kRecordingStart},
        {VK_F5, false, false, false, HookAction::kRecordingPause},
        {VK_F6, false, false, false, HookAction::kRecordingStop},
        {VK_F4, true, false, false, HookAction::kNone},
        {VK_F5, false, true, false, HookAction::kNone},
        {VK_F6, false, false, true, HookAction::kNone},
        {VK_F4, true, true, true, HookAction::kNone},
        {VK_F3, false, false, false, HookAction::kNone},
        {VK_F7, false, false, false, HookAction::kNone},
        {'A', false, false, false, HookAction::kNone},
    };
    for (const Case& c : cases) {
        // The message names the row, since a failure inside the loop would not otherwise show
        // which case failed.
        EXPECT_EQ(HookActionFor(c.key, c.ctrl, c.shift, c.alt), c.action)
            << "key " << c.key << " ctrl " << c.ctrl << " shift " << c.shift << " alt " << c.alt;
    }
}
