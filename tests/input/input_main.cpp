// One simulated phone and one parent client stand-in for the whole run; the toolkit with the
// program's skin, Winsock and the stream player, as the program brings them up.
#include <gtest/gtest.h>

#include <winsock2.h>

#include "player_api.h"
#include "common/message_box.h"
#include "ui/skin.h"
#include "input_fixture.h"

namespace {

// Created in SetUp and deleted in TearDown; Phone() and Parent() dereference them unchecked, so
// they serve only while tests run.
PhoneProcess* g_phone = nullptr;
spine_test::ParentStandin* g_parent = nullptr;

// Ends in a backslash so a file name can be appended directly.
std::wstring CurrentFolder() {
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    std::wstring folder = current;
    if (folder.back() != L'\\') folder += L'\\';
    return folder;
}

class InputEnvironment : public ::testing::Environment {
public:
    // A failed ASSERT returns from SetUp at once, leaving the globals made after it null.
    void SetUp() override {
        ASSERT_TRUE(ui::Startup());
        ASSERT_TRUE(ui::LoadSkinResource());
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        player_init();
        g_phone = new PhoneProcess();
        ASSERT_TRUE(g_phone->Start(CurrentFolder())) << "phone.exe did not start";
        g_parent = new spine_test::ParentStandin(spine_test::FreshFolder("input-parent") + "parent.log");
        ASSERT_TRUE(g_parent->Start("--no-reply")) << "parent_standin.exe did not start";
    }
    // The two processes go first, then the tip, the player and Winsock, the reverse of SetUp.
    void TearDown() override {
        delete g_parent;
        g_parent = nullptr;
        delete g_phone;
        g_phone = nullptr;
        DeleteMessageTip();
        player_destory();
        WSACleanup();
    }
};

}  // namespace

namespace input_test {
PhoneProcess& Phone() { return *g_phone; }
spine_test::ParentStandin& Parent() { return *g_parent; }
}  // namespace input_test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Set in this process before the environment's SetUp and every test run.
    SetEnvironmentVariableW(L"KVMEDIA_NO_FOLDER_WINDOW", L"1");
    ::testing::AddGlobalTestEnvironment(new InputEnvironment());
    return RUN_ALL_TESTS();
}
