// CSystemInfo's OpenGL members: the version of a real window's device (Wine's software OpenGL),
// the fault guard around the driver, and the OpenGL check tool's verdicts.
#include <gtest/gtest.h>
#include <GL/gl.h>

#include "sysinfo/fault_guard.h"
#include "sysinfo_test_support.h"
#include "utilvex/system_info.h"

namespace {

HWND MakeWindow() {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SysinfoOpenGLTest";
    RegisterClassW(&wc);
    return CreateWindowW(wc.lpszClassName, L"gl", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                         wc.hInstance, nullptr);
}

// The version read here with a context of the test's own.
std::wstring VersionReadByTheTest() {
    HWND window = MakeWindow();
    HDC device = GetDC(window);
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof(format);
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    SetPixelFormat(device, ChoosePixelFormat(device, &format), &format);
    HGLRC context = wglCreateContext(device);
    std::wstring version;
    if (context && wglMakeCurrent(device, context)) {
        const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (text) version = FromCodePage(text, CP_ACP);
        wglMakeCurrent(nullptr, nullptr);
    }
    if (context) wglDeleteContext(context);
    ReleaseDC(window, device);
    DestroyWindow(window);
    return version;
}

TEST(OpenGL, VersionOfARealWindow) {
    const std::wstring expected = VersionReadByTheTest();
    ASSERT_FALSE(expected.empty());
    HWND window = MakeWindow();
    CSystemInfo info;
    EXPECT_EQ(std::wstring(info.GetOpenGLVersion(window).GetString()), expected);
    EXPECT_EQ(std::wstring(info.GetOpenGLVersion(window).GetString()),
              expected);  // a second time, same window
    DestroyWindow(window);
    // No window: the screen's device has no OpenGL window format; an empty text, nothing raised.
    info.GetOpenGLVersion(nullptr);
}

void WriteThroughNull(void*) {
    *static_cast<volatile int*>(nullptr) = 1;
}
void DivideByZero(void* argument) {
    volatile int zero = *static_cast<int*>(argument);
    volatile int result = 10 / zero;
    (void)result;
}
void Harmless(void* argument) {
    *static_cast<int*>(argument) = 7;
}

TEST(OpenGL, FaultsInsideTheGuardAreSurvived) {
    EXPECT_FALSE(RunGuarded(WriteThroughNull, nullptr));
    int zero = 0;
    EXPECT_FALSE(RunGuarded(DivideByZero, &zero));
    int value = 0;
    EXPECT_TRUE(RunGuarded(Harmless, &value));
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(RunGuarded(WriteThroughNull, nullptr));  // again, after a clean run
}

struct ToolRun {
    int result;
    std::wstring message;
};

ToolRun CheckWith(const wchar_t* mode, const wchar_t* tool = L"OpenGLCheck.exe") {
    SetEnvironmentVariableW(L"OPENGLCHECK_RESULT", mode);
    CString message = L"old";
    int result = CSystemInfo::IsSupportBSOpenGL(message, tool);
    SetEnvironmentVariableW(L"OPENGLCHECK_RESULT", nullptr);
    return {result, message.GetString()};
}

TEST(OpenGL, CheckToolVerdicts) {
    ASSERT_TRUE(FileExists(TestExeDirectory() + L"tool\\OpenGLCheck.exe"));
    // The real check on this machine's OpenGL (Wine's software renderer offers more than 2.1).
    ToolRun real = CheckWith(nullptr);
    EXPECT_EQ(real.result, 1);
    EXPECT_EQ(real.message, L"");

    ToolRun exit0 = CheckWith(L"exit0");
    EXPECT_EQ(exit0.result, 1);
    EXPECT_EQ(exit0.message, L"");

    ToolRun silent = CheckWith(L"silent");
    EXPECT_EQ(silent.result, 0);
    EXPECT_EQ(silent.message, L"");

    // The tool's text as the stand-in prints it, and the message cut from it: from 999
    // characters before the verdict, at most 1500 characters.
    std::wstring printed;
    wchar_t line[64];
    for (int i = 0; i < 40; ++i) {
        swprintf(line, 64, L"check step %04d: graphics path ok\r\n", i);
        printed += line;
    }
    const size_t verdict = printed.size();
    printed += L"*** This system is incompatible, return code 3: ";
    for (int i = 0; i < 40; ++i) {
        swprintf(line, 64, L"detail %04d of the refusal\r\n", i);
        printed += line;
    }
    printed += L"EXIT: 3\r\n";
    ToolRun incompatible = CheckWith(L"incompatible");
    EXPECT_EQ(incompatible.result, 0);
    EXPECT_EQ(incompatible.message, printed.substr(verdict - 999, 1500));

    ToolRun missing = CheckWith(nullptr, L"NoSuchCheck.exe");
    EXPECT_EQ(missing.result, 0);
    EXPECT_EQ(missing.message,
              L"\u52a9\u624b\u672a\u5b89\u88c5\u5b8c\u5168\uff0c\u627e\u4e0d\u5230tool\\OpenGLCheck."
              L"exe\u6587\u4ef6");
}

}  // namespace
