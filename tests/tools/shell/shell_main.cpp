#include <gtest/gtest.h>

#include "protocol/net_io.h"

int main(int argc, char** argv) {
    standin::WinsockScope winsock;  // the phone's command port
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
