// One simulated phone for the whole run (it takes a moment to start), GDI+ and Winsock.
#include <gtest/gtest.h>

#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <objidl.h>
#include <gdiplus.h>

#include "phone_process.h"
#include "standins_env.h"

namespace {
PhoneProcess* g_phone = nullptr;
}

PhoneProcess& Phone() {
    return *g_phone;
}

std::wstring ScratchFolder() {
    wchar_t current[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, current);
    std::wstring folder = current;
    if (folder.back() != L'\\') folder += L'\\';
    return folder;
}

class StandinsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&token_, &input, nullptr), Gdiplus::Ok);
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        g_phone = new PhoneProcess();
        ASSERT_TRUE(g_phone->Start(ScratchFolder())) << "phone.exe did not start";
    }
    void TearDown() override {
        delete g_phone;
        g_phone = nullptr;
        WSACleanup();
        Gdiplus::GdiplusShutdown(token_);
    }

private:
    ULONG_PTR token_ = 0;
};

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Unattended: the media library must not show its screenshot folder in a window.
    SetEnvironmentVariableW(L"KVMEDIA_NO_FOLDER_WINDOW", L"1");
    ::testing::AddGlobalTestEnvironment(new StandinsEnvironment());
    return RUN_ALL_TESTS();
}
