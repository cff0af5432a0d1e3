// CSystemInfo: what the installers and clients ask about the machine.
//
//     CString os = CSystemInfo::GetOSInfo();     // "Microsoft Windows 7 Professional Service Pack 1 (build
//     7601), 64-bit" CString code = CSystemInfo::GetMachineCode(); CSystemInfo info; CString gl =
//     info.GetOpenGLVersion(window);  // "0.0.0" when the driver faults
//
// Operating system, processor, memory, drives, screen, display adapter, OpenGL, the .NET and
// Windows Installer checks, rundll32, the MAC address and the machine code. Results are 1 / 0
// unless a member says otherwise; nothing here throws. Cached for the process: the machine code,
// the display adapter description and the fact that OpenGL once faulted.
#pragma once

#include <windows.h>

#include <vector>

#include "utilvex/cstring.h"
#include "utilvex/export.h"

class UTILVEX_API CSystemInfo {
public:
    CSystemInfo() = default;
    virtual ~CSystemInfo() = default;

    // ---- Operating system ----------------------------------------------------------------------
    // "Microsoft Windows 7 Ultimate Edition Service Pack 1 (build 7601), 64-bit"; empty on systems
    // older than Windows 2000.
    static CString GetOSInfo();
    // 0 on Windows XP and Server 2003 (5.1, 5.2), else 1.
    static int IsSupportOSWithRH();
    // 0 on 5.2 and on 5.1 with service pack 2, else 1.
    static int IsSupportOSWithBS();
    // 1 for NT 4.0 up to Windows 8.1 and Server 2012 (by the display text); 0 for Windows 10.
    int IsSupportOSWithGM();
    // 1 for a 32-bit process on 64-bit Windows.
    static int IsWow64();

    // ---- Processor and memory ------------------------------------------------------------------
    static CString GetCPUName();
    // Percent; any double (see the notes in the source).
    static double GetCpuUsage();
    static unsigned __int64 GetTotalPhysicalMemory();
    static unsigned __int64 GetFreePhysicalMemory();

    // ---- Drives --------------------------------------------------------------------------------
    // Appends the letter of every logical drive (the vector is not cleared).
    static void GetAllDisk(std::vector<wchar_t>& letters);
    // Free bytes of "X:\"; 0 when unreadable.
    static unsigned __int64 GetDirFreeBytes(wchar_t driveLetter);
    static unsigned __int64 GetSystemDirFreeBytes();
    static unsigned __int64 GetTotalDirFreeBytes();

    // ---- Screen and graphics -------------------------------------------------------------------
    static CString GetDesktopResolutionInfo();  // "1280x1024"
    // 1 when the width or the height is smaller than the screen's.
    static int IsValidDesktopResolution(int width, int height);
    static int GetColorDepth();
    static CString GetDisplayAdapters();
    // 1 when the adapter is an AMD/ATI one and not Intel or NVIDIA.
    static int IsDisplayAdapters();
    // The OpenGL version of the window's device, or "0.0.0" after a fault in the driver.
    CString GetOpenGLVersion(HWND window);
    // Runs <exe folder>tool\<toolFileName> and reads its verdict; `message` gets the failure text.
    static int IsSupportBSOpenGL(CString& message, const wchar_t* toolFileName);

    // ---- Runtimes and system programs ----------------------------------------------------------
    int ISdonet20spIsInstall(int minimumServicePack);
    int ISdonet40IsInstall();
    int IsWindowsInstallerValid();
    static int VerifyRundll32();
    static CString GetRundll32Info();

    // ---- Identity ------------------------------------------------------------------------------
    // MAC address of the first adapter that uses DHCP: 12 upper-case hexadecimal digits.
    CString GetMac();
    // The machine code: computed once per process, kept in the registry in enciphered form.
    static CString GetMachineCode();

private:
    static int IsFileExist(const CString& path);
};
