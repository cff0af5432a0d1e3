// The OpenGL check tool stand-in (tool\OpenGLCheck.exe beside the host program): checks that the
// machine's OpenGL is at least version 2.1 and prints its verdict in the lines its callers read:
//   "*** This system is compatible" and "EXIT: 0", or
//   "*** This system is incompatible, return code N: <why>" and "EXIT: N".
// OPENGLCHECK_RESULT in the environment replaces the real check for tests:
//   "incompatible"  1200 characters of check lines, the incompatible verdict, 800 more characters
//   "exit0"         only "EXIT: 0"
//   "silent"        only "checking" and "EXIT: 1" (no verdict line)
#include <windows.h>
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The version text of a hidden window's OpenGL context; empty when none can be made.
std::string OpenGLVersion() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "OpenGLCheckWindow";
    RegisterClassA(&wc);
    HWND window = CreateWindowA(wc.lpszClassName, "", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr,
                                wc.hInstance, nullptr);
    std::string version;
    HDC device = GetDC(window);
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof(format);
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    int chosen = ChoosePixelFormat(device, &format);
    if (chosen && SetPixelFormat(device, chosen, &format)) {
        HGLRC context = wglCreateContext(device);
        if (context && wglMakeCurrent(device, context)) {
            const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
            if (text) version = text;
            wglMakeCurrent(nullptr, nullptr);
        }
        if (context) wglDeleteContext(context);
    }
    ReleaseDC(window, device);
    DestroyWindow(window);
    return version;
}

int Verdict(int code, const std::string& why) {
    if (code == 0)
        printf("*** This system is compatible\nEXIT: 0\n");
    else
        printf("*** This system is incompatible, return code %d: %s\nEXIT: %d\n", code, why.c_str(), code);
    return code;
}

}  // namespace

int main() {
    const char* mode = getenv("OPENGLCHECK_RESULT");
    std::string test = mode ? mode : "";
    if (test == "incompatible") {
        for (int i = 0; i < 40; ++i) printf("check step %04d: graphics path ok\n", i);  // 30 x 40 = 1200
        printf("*** This system is incompatible, return code 3: ");
        for (int i = 0; i < 40; ++i) printf("detail %04d of the refusal\n", i);  // 20 x 40 = 800
        printf("EXIT: 3\n");
        return 3;
    }
    if (test == "exit0") {
        printf("EXIT: 0\n");
        return 0;
    }
    if (test == "silent") {
        printf("checking\nEXIT: 1\n");
        return 1;
    }
    printf("OpenGL check\n");
    const std::string version = OpenGLVersion();
    if (version.empty()) return Verdict(1, "no OpenGL context could be made");
    printf("OpenGL version: %s\n", version.c_str());
    int major = 0, minor = 0;
    sscanf(version.c_str(), "%d.%d", &major, &minor);
    if (major > 2 || (major == 2 && minor >= 1)) return Verdict(0, "");
    return Verdict(2, "OpenGL " + version + " found, 2.1 or later needed");
}
