// The TCP connection is off unless config\agents.ini switches it on.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>

#include "protocol/agent_config.h"
#include "protocol/mobile_connection_stub.h"

namespace {

std::string ScratchProgramDir(const char* name) {
    char cwd[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, cwd);
    const std::string dir = std::string(cwd) + "\\" + name + "\\";
    CreateDirectoryA(dir.c_str(), nullptr);
    CreateDirectoryA((dir + "config").c_str(), nullptr);
    return dir;
}

// Only Enabled=1 switches the connection on, as the other test shows; 0, yes, 2 and an empty value
// all leave it off.
TEST(AgentConfig, OffWithoutTheFileOrWithoutEnabledOne) {
    const std::string dir = ScratchProgramDir("cfg_off");
    AgentServerOptions options;
    EXPECT_FALSE(ReadAgentSettings(dir, &options));
    EXPECT_FALSE(InstallAgentConnection(dir));
    EXPECT_EQ(nullptr, MobileConnectionStub::GetInstance()->ConnectionManager());
    for (const char* value : {"0", "yes", "2", ""}) {
        std::ofstream(dir + "config\\agents.ini") << "[Agents]\r\nEnabled=" << value << "\r\nPort=0\r\n";
        EXPECT_FALSE(ReadAgentSettings(dir, &options)) << value;
    }
}

TEST(AgentConfig, OnTakesAddressPortAndTimeoutAndInstallsTheConnection) {
    const std::string dir = ScratchProgramDir("cfg_on");
    std::ofstream(dir + "config\\agents.ini")
        << "[Agents]\r\nEnabled=1\r\nListen=127.0.0.1\r\nPort=0\r\nReplyTimeoutMs=1234\r\n";
    AgentServerOptions options;
    // Starting port at 1 means reading 0 proves the file's value was taken.
    options.port = 1;
    ASSERT_TRUE(ReadAgentSettings(dir, &options));
    EXPECT_EQ("127.0.0.1", options.listenAddress);
    EXPECT_EQ(0, options.port);
    EXPECT_EQ(1234u, options.runReplyTimeoutMs);

    ASSERT_TRUE(InstallAgentConnection(dir));
    EXPECT_NE(nullptr, MobileConnectionStub::GetInstance()->ConnectionManager());
    // Removing puts the shared stub back to null, the state the first test expects.
    RemoveAgentConnection();
    EXPECT_EQ(nullptr, MobileConnectionStub::GetInstance()->ConnectionManager());
    // Defaults for what the file leaves out.
    std::ofstream(dir + "config\\agents.ini") << "[Agents]\r\nEnabled=1\r\n";
    // options still holds port 0 and timeout 1234 from the read above, so 27200 and 5000 show that
    // omitted keys are reset to defaults rather than kept.
    ASSERT_TRUE(ReadAgentSettings(dir, &options));
    EXPECT_EQ(27200, options.port);
    EXPECT_EQ(5000u, options.runReplyTimeoutMs);
}

}  // namespace
