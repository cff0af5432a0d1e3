/*
 * Runs every test in the binary between COM and UI start-up and shutdown, with the skin loaded
 * before any test builds a window.
 */
#include <gtest/gtest.h>

#include <objbase.h>

#include "ui/skin.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    CoInitialize(nullptr);
    ui::Startup();
    ui::LoadSkinResource();
    const int result = RUN_ALL_TESTS();
    ui::Shutdown();
    CoUninitialize();
    return result;
}
