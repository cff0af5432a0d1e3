// Test entry: the toolkit and the skin are set up once for all cases.
#include <gtest/gtest.h>

#include "ui/skin.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ui::Startup();
    ui::LoadSkinResource();
    int result = RUN_ALL_TESTS();
    ui::Shutdown();
    return result;
}
