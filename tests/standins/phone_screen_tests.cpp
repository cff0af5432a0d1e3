// The simulated phone's own behaviour seen from outside: where a touch lands on its screen, what
// typing and pasting do, and its turn to landscape.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include "bind_function.h"
#include "interfaces/media_api.h"
#include "standins_env.h"
#include "window_pixels.h"

namespace {

HMODULE Media() {
    static HMODULE module = LoadLibraryA(MEDIA_DLL_NAME);
    return module;
}

std::string Call(const char* name, const std::string& text) {
    auto fn = Bind<media_text_fn>(Media(), name);
    return fn ? fn(text.c_str()) : "(missing)";
}

volatile LONG g_connected = 0;
void MEDIA_CALL OnConnected() {
    InterlockedExchange(&g_connected, 1);
}

class PhoneScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Media(), nullptr);
        Bind<media_reg_notify_fn>(Media(), "RegConnSuccessCallback")(OnConnected);
        InterlockedExchange(&g_connected, 0);
        launch_ = "{\"nOrderID\":7,\"szDeviceTcpHost\":\"127.0.0.1:" + std::to_string(Phone().controlPort()) +
                  "\"}";
        ASSERT_EQ(Call("InitControl", launch_), "{\"nResult\":1}");
        for (int i = 0; i < 500 && !g_connected; ++i) Sleep(10);
        ASSERT_TRUE(g_connected);
    }
    void TearDown() override {
        Call("UnInitControl", launch_);
        Bind<media_reg_notify_fn>(Media(), "RegConnSuccessCallback")(nullptr);
        Phone().Command("rotate 1");
    }
    Pixels Screen(const wchar_t* name, int width, int height) {
        const std::wstring path = ScratchFolder() + name + L".png";
        EXPECT_NE(Phone()
                      .Command("screen " + Narrow(path) + " " + std::to_string(width) + " " +
                               std::to_string(height))
                      .find("true"),
                  std::string::npos);
        Pixels p;
        EXPECT_TRUE(LoadPicture(path, &p));
        return p;
    }
    void Touch(int status, double x, double y) {
        char text[200];
        snprintf(text, sizeof(text),
                 "{\"szFun\":\"FunOnTouchEvent\",\"nOrderID\":7,\"jsonData\":{\"count\":1,\"status\":%d,"
                 "\"type\":0,"
                 "\"points\":[{\"id\":0,\"x\":%f,\"y\":%f}]}}",
                 status, x, y);
        ASSERT_EQ(Call("OnTouchEvent", text), "{\"nResult\":1}");
    }
    std::string launch_;
};

bool Yellowish(uint32_t rgb) {
    const int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r > 170 && g > 150 && b < 130;
}

TEST_F(PhoneScreenTest, TouchMarksLandWhereTheTurnedPictureWasTouched) {
    // A click at (270, 320) of a 360 x 640 portrait window showing the turned 1280 x 720 frame
    // is, in frame fractions, x = y'/rh = 0.5 and y = (rw - x')/rw = 0.25.
    const Pixels before = Screen(L"touch_before", 360, 640);
    const unsigned long long since = Phone().LastCall();
    Touch(0, 0.5, 0.25);
    Touch(1, 0.5, 0.25);
    ASSERT_TRUE(Phone().WaitCall("OnTouchEvent", since + 1, nullptr));
    const Pixels after = Screen(L"touch_after", 360, 640);
    SavePng(after, OutputFolder() + L"standins_phone_touch.png");
    const size_t at = static_cast<size_t>(320) * 360 + 270;
    EXPECT_FALSE(Yellowish(before.data[at]));
    EXPECT_TRUE(Yellowish(after.data[at])) << std::hex << after.data[at];
    // Nowhere near the opposite corner.
    EXPECT_EQ(after.data[static_cast<size_t>(320) * 360 + 90],
              before.data[static_cast<size_t>(320) * 360 + 90]);
}

TEST_F(PhoneScreenTest, TappingAnAppOpensItAndBackReturnsHome) {
    // The camera is the first icon of the grid: its centre is at (108, 462) of the 720 x 1280
    // portrait screen, which is (462 / 1280, (720 - 108) / 720) in fractions of the turned frame.
    const double x = 462.0 / 1280, y = 612.0 / 720;
    Touch(0, x, y);
    Touch(2, x + 0.002, y);  // a finger wobbles a little
    Touch(1, x + 0.002, y);
    for (int i = 0; i < 100 && Phone().StateNumber("openApp") != 0; ++i) Sleep(20);
    EXPECT_EQ(Phone().StateNumber("openApp"), 0);
    SavePng(Screen(L"app_open", 360, 640), OutputFolder() + L"standins_phone_app.png");
    ASSERT_EQ(Call("OnKeyBack", "{}"), "{\"nResult\":1}");
    for (int i = 0; i < 100 && Phone().StateNumber("openApp") != -1; ++i) Sleep(20);
    EXPECT_EQ(Phone().StateNumber("openApp"), -1);
    // A drag across the icon is no tap.
    Touch(0, x, y);
    Touch(2, x + 0.1, y);
    Touch(1, x + 0.1, y);
    Sleep(200);
    EXPECT_EQ(Phone().StateNumber("openApp"), -1);
}

TEST_F(PhoneScreenTest, TypingPastingAndKeysChangeTheTypedText) {
    struct Step {
        const char* fn;
        const char* text;
        const char* typed;  // expected afterwards (UTF-8)
    } steps[] = {
        {"OnInputText", "{\"szText\":\"ab\"}", "ab"},
        {"OnInputKeyEvent", "{\"szText\":\"62\"}", "ab "},
        {"OnPasteClipBoard", "{\"szText\":\"cd\"}", "ab cd"},
        {"OnInputKeyEvent", "{\"szText\":\"67\"}", "ab c"},
        {"OnInputKeyEvent", "{\"szText\":\"21\"}", "ab c"},  // arrow keys do not type
    };
    Call("QueryCutClipBoard", "{}");  // empties the text field
    for (const Step& s : steps) {
        const unsigned long long since = Phone().LastCall();
        ASSERT_EQ(Call(s.fn, s.text), "{\"nResult\":1}");
        ASSERT_TRUE(Phone().WaitCall(s.fn, since, nullptr));
        cJSON* state = Phone().CommandJson("state");
        EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItem(state, "typed")), s.typed)
            << s.fn << " " << s.text;
        cJSON_Delete(state);
    }
}

TEST_F(PhoneScreenTest, TurningToLandscapeChangesTheScreenShape) {
    ASSERT_NE(Phone().Command("rotate 2").find("true"), std::string::npos);
    EXPECT_EQ(Phone().StateNumber("rotate"), 2);
    // A portrait-shaped request gets a picture of the screen's (landscape) shape.
    const std::wstring path = ScratchFolder() + L"landscape_shot.png";
    ASSERT_NE(Phone().Command("screen " + Narrow(path) + " 720 1280").find("true"), std::string::npos);
    int width = 0, height = 0;
    ASSERT_TRUE(PngSize(path, &width, &height));
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
    // The streamed frame keeps its shape whatever the orientation.
    EXPECT_EQ(Phone().StateNumber("frameWidth"), 1280);
    EXPECT_EQ(Phone().StateNumber("frameHeight"), 720);
}

TEST_F(PhoneScreenTest, UnknownOrBrokenCommandsAreRefused) {
    const char* commands[] = {"",     "rotate", "rotate x", "fault 1", "drop nothing", "no-such-command",
                              "event"};
    for (const char* c : commands) EXPECT_NE(Phone().Command(c).find("\"ok\":false"), std::string::npos) << c;
    EXPECT_NE(Phone().Command("ping").find("true"), std::string::npos) << "the phone still answers";
}

}  // namespace
