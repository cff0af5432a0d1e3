#include <gtest/gtest.h>

#include <objbase.h>

#include "common/message_box.h"
#include "process_support.h"
#include "ui/skin.h"
#include "window_fixture.h"

namespace window_test {

spine_test::ParentStandin& Parent() {
    // Never answers 8334 with a relaunch: the tests look at the windows as the clicks left them.
    static spine_test::ParentStandin parent(spine_test::BinDir() + "recording_window_parent.log");
    return parent;
}

}  // namespace window_test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    CoInitialize(nullptr);
    ui::Startup();
    ui::LoadSkinResource();
    if (!window_test::Parent().Start("--no-reply")) {
        fprintf(stderr, "the parent client stand-in did not start\n");
        return 2;
    }
    const int result = RUN_ALL_TESTS();
    window_test::Parent().Stop();
    DeleteMessageTip();
    ui::Shutdown();
    CoUninitialize();
    return result;
}
