// CSystemInfo: the OpenGL version of a window's device and the OpenGL check tool's verdict.
#include <windows.h>
// After windows.h, which it needs.
#include <GL/gl.h>

#include "sysinfo/fault_guard.h"
#include "utilvex/common_operation.h"
#include "utilvex/process32_info.h"
#include "utilvex/system_info.h"

namespace {

// Set once creating a context faulted: the driver is not asked again in this process.
volatile LONG openGLFaulted = 0;

struct ContextRequest {
    HDC device;
    HGLRC context;
    BOOL current;
};

void CreateAndMakeCurrent(void* argument) {
    auto* request = static_cast<ContextRequest*>(argument);
    request->context = wglCreateContext(request->device);
    if (request->context) request->current = wglMakeCurrent(request->device, request->context);
}

}  // namespace

CString CSystemInfo::GetOpenGLVersion(HWND window) {
    if (InterlockedCompareExchange(&openGLFaulted, 0, 0)) return L"0.0.0";
    HDC device = GetDC(window);
    if (!device) return CString();
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof(format);
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cDepthBits = 16;
    format.iLayerType = PFD_MAIN_PLANE;
    int chosen = ChoosePixelFormat(device, &format);
    // A window whose format was set before keeps it (a format can be set only once).
    if (chosen && GetPixelFormat(device) == 0) SetPixelFormat(device, chosen, &format);

    ContextRequest request = {device, nullptr, FALSE};
    if (!RunGuarded(CreateAndMakeCurrent, &request)) {
        InterlockedExchange(&openGLFaulted, 1);
        ReleaseDC(window, device);
        return L"0.0.0";
    }
    CString version;
    if (request.current) {
        const char* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (text) version = CString(text);  // through the ANSI code page
    }
    wglMakeCurrent(nullptr, nullptr);
    if (request.context) wglDeleteContext(request.context);
    ReleaseDC(window, device);
    return version;
}

int CSystemInfo::IsSupportBSOpenGL(CString& message, const wchar_t* toolFileName) {
    message.Empty();
    CString command;
    command.Format(L"\"%stool\\%s\"", CCommonOperation::GetExeFileDirectory().GetString(),
                   toolFileName ? toolFileName : L"");
    CString output;
    if (!CProcess32Info::CreateProcessAndWaitResult(command.GetString(), output)) {
        message = L"助手未安装完全，找不到tool\\OpenGLCheck.exe文件";
        return 0;
    }
    const wchar_t kIncompatible[] = L"*** This system is incompatible, return code ";
    const int at = output.Find(kIncompatible);
    if (at >= 0) {
        const int from = at > 999 ? at - 999 : 0;
        message = output.Mid(from).Left(1500);
        return 0;
    }
    if (output.Find(L"*** This system is") >= 0) return 1;
    return output.Find(L"EXIT: 0") >= 0 ? 1 : 0;
}
