// The scan in the running program: the phone's scan screen asks for a local picture, the user
// chooses a picture of a Chinese text in the program's dialog, and the phone receives exactly
// that text.
#include <gtest/gtest.h>
#include <windows.h>

#include <cjson/cJSON.h>

#include <string>

#include "file_dialog_driver.h"
#include "phone_run.h"
#include "qr_test_support.h"
#include "running_program.h"

using test_support::RunningProgram;
using test_support::RunPhone;
using test_support::WaitForPhoneVideoAndControl;
using test_support::WaitUntil;

namespace {

// The program's open-file dialog "选择文件", once it shows with its file-name field.
HWND WaitForProgramDialog(DWORD pid, DWORD ms) {
    HWND found = nullptr;
    WaitUntil(
        [&] {
            for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", "选择文件"); w != nullptr;
                 w = FindWindowExA(nullptr, w, "#32770", "选择文件")) {
                DWORD owner = 0;
                GetWindowThreadProcessId(w, &owner);
                if (owner == pid && IsWindowVisible(w) && FileNameEdit(w) != nullptr) found = w;
            }
            return found != nullptr;
        },
        ms);
    return found;
}

std::string StringMember(const std::string& json, const char* name) {
    cJSON* j = cJSON_Parse(json.c_str());
    const char* value = cJSON_GetStringValue(cJSON_GetObjectItem(j, name));
    std::string text = value != nullptr ? value : "<missing>";
    cJSON_Delete(j);
    return text;
}

}  // namespace

TEST(ScanInTheProgram, ThePhoneReceivesTheChineseTextOfTheCode) {
    RunningProgram program("qr-scan");
    ASSERT_TRUE(program.Ready());
    ASSERT_TRUE(WaitForPhoneVideoAndControl());
    Sleep(1500);  // the connection callback: calls before it are dropped

    const unsigned long long since = RunPhone().LastCall();
    ASSERT_NE(RunPhone().Command("event scanlocal").find("true"), std::string::npos);
    const HWND dialog = WaitForProgramDialog(program.Pid(), 15000);
    ASSERT_NE(dialog, nullptr) << "the program showed no dialog";
    Sleep(100);  // the dialog's start-up messages
    EnterFileName(dialog, PicturePath("chinese.png"));

    std::string call;
    ASSERT_TRUE(RunPhone().WaitCall("SendScanQRCode", since, &call, 15000));
    // The phone's texts are UTF-8: the code's text exactly as qrencode was given it.
    EXPECT_EQ(StringMember(call, "szQRCode"), ExpectedText("chinese")) << call;
    EXPECT_EQ(StringMember(call, "szQRCode"), u8"扫一扫：绑定云手机 测试123");
}
