// Test entry. With "--child <mode> ..." the executable plays a helper process for a test instead
// of running the tests (see child_modes.cpp).
#include <gtest/gtest.h>

#include <cstring>

int RunChildMode(int argc, char** argv);

int main(int argc, char** argv) {
    if (argc >= 3 && strcmp(argv[1], "--child") == 0) return RunChildMode(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
