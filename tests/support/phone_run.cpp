#include "phone_run.h"

#include <gtest/gtest.h>

#include <winsock2.h>

#include "common/message_box.h"
#include "interfaces/player_api.h"
#include "ui/skin.h"

namespace test_support {

namespace {

PhoneProcess* g_phone = nullptr;
spine_test::ParentStandin* g_parent = nullptr;

std::wstring CurrentFolder() {
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    std::wstring folder = current;
    if (folder.back() != L'\\') folder += L'\\';
    return folder;
}

class PhoneRunEnvironment : public ::testing::Environment {
public:
    explicit PhoneRunEnvironment(std::string name) : name_(std::move(name)) {}
    void SetUp() override {
        ASSERT_TRUE(ui::Startup());
        ASSERT_TRUE(ui::LoadSkinResource());
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        player_init();
        g_phone = new PhoneProcess();
        ASSERT_TRUE(g_phone->Start(CurrentFolder())) << "phone.exe did not start";
        // The scratch folder is the given name plus "-parent"; FreshFolder empties it first.
        g_parent = new spine_test::ParentStandin(spine_test::FreshFolder(name_ + "-parent") + "parent.log");
        ASSERT_TRUE(g_parent->Start("--no-reply")) << "parent_standin.exe did not start";
    }
    void TearDown() override {
        delete g_parent;
        g_parent = nullptr;
        delete g_phone;
        g_phone = nullptr;
        DeleteMessageTip();
        player_destory();
        WSACleanup();
    }

private:
    std::string name_;
};

}  // namespace

PhoneProcess& RunPhone() {
    return *g_phone;
}
spine_test::ParentStandin& RunParent() {
    return *g_parent;
}

int RunTestsWithPhoneAndParent(int argc, char** argv, const std::string& name) {
    ::testing::InitGoogleTest(&argc, argv);
    // The media library's screenshot folder is not opened in a window during tests.
    SetEnvironmentVariableW(L"KVMEDIA_NO_FOLDER_WINDOW", L"1");
    ::testing::AddGlobalTestEnvironment(new PhoneRunEnvironment(name));
    return RUN_ALL_TESTS();
}

}  // namespace test_support
