// CSystemInfo: processor, memory, drives, screen, display adapter and network address.
#include <windows.h>
// After windows.h, which they need.
#include <iphlpapi.h>
#include <setupapi.h>

#include <mutex>

#include "frame/encoding.h"
#include "utilvex/registry.h"
#include "utilvex/system_info.h"

namespace {

// The display adapter class of the device manager.
const GUID kDisplayClass = {0x4D36E968, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// Uppercases copies of both strings and searches for one in the other.
bool ContainsNoCase(const CString& text, const wchar_t* part) {
    CString upperText = text, upperPart = part;
    return upperText.MakeUpper().Find(upperPart.MakeUpper()) >= 0;
}

// Guards adapterDescription. An empty description is not kept, so later calls search the devices
// again.
std::mutex adapterLock;
CString adapterDescription;  // cached once one was found

}  // namespace

// Name of the first processor, read from its registry key.
CString CSystemInfo::GetCPUName() {
    CString name;
    CRegedit::ReadSZ(HKEY_LOCAL_MACHINE, L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0",
                     L"ProcessorNameString", name);
    return name;
}

double CSystemInfo::GetCpuUsage() {
    // Two readings in immediate succession: a value between 0 and 100 appears only when the
    // system's counters moved between them; up to three attempts, the last value whatever it is.
    double usage = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        FILETIME idle1, kernel1, user1, idle2, kernel2, user2;
        GetSystemTimes(&idle1, &kernel1, &user1);
        GetSystemTimes(&idle2, &kernel2, &user2);
        // The cast to DWORD keeps each difference right even when the low part wraps between
        // readings.
        const double idle =
            static_cast<double>(static_cast<DWORD>(idle2.dwLowDateTime - idle1.dwLowDateTime));
        const double kernel =
            static_cast<double>(static_cast<DWORD>(kernel2.dwLowDateTime - kernel1.dwLowDateTime));
        const double user =
            static_cast<double>(static_cast<DWORD>(user2.dwLowDateTime - user1.dwLowDateTime));
        const double busy = kernel + user;
        // Computes |kernel + user - idle| * 100 / (kernel + user). For example kernel 100, user 50
        // and idle 60 give 90 * 100 / 150 = 60. When no counter moved, the division by zero gives
        // no value in range, so another attempt follows.
        usage = (busy - idle < 0 ? idle - busy : busy - idle) * 100.0 / busy;
        if (usage > 0 && usage < 100) return usage;
        if (attempt < 2) Sleep(15);
    }
    return usage;
}

unsigned __int64 CSystemInfo::GetTotalPhysicalMemory() {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}

unsigned __int64 CSystemInfo::GetFreePhysicalMemory() {
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof(status);
    return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
}

// Bit i of the mask stands for letter 'A' + i, so mask 0b1100 appends C and D. Letters are added
// to whatever the vector already holds.
void CSystemInfo::GetAllDisk(std::vector<wchar_t>& letters) {
    const DWORD drives = GetLogicalDrives();
    for (int i = 0; i < 26; ++i)
        if (drives & (1u << i)) letters.push_back(static_cast<wchar_t>(L'A' + i));
}

// Total free bytes of the volume at the letter's root, not only those available to this user.
// Returns 0 when the value cannot be read.
unsigned __int64 CSystemInfo::GetDirFreeBytes(wchar_t driveLetter) {
    const wchar_t root[] = {driveLetter, L':', L'\\', 0};
    ULARGE_INTEGER freeBytes = {};
    // Never a "no disk" box for an empty removable drive.
    UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    BOOL read = GetDiskFreeSpaceExW(root, nullptr, nullptr, &freeBytes);
    // Restores the previous error mode so the process's own setting is kept.
    SetErrorMode(oldMode);
    return read ? freeBytes.QuadPart : 0;
}

unsigned __int64 CSystemInfo::GetSystemDirFreeBytes() {
    wchar_t folder[MAX_PATH] = {};
    if (!GetSystemDirectoryW(folder, MAX_PATH)) return 0;
    // The first character of the system folder, as in C:\Windows\system32, is its drive letter.
    return GetDirFreeBytes(folder[0]);
}

unsigned __int64 CSystemInfo::GetTotalDirFreeBytes() {
    std::vector<wchar_t> letters;
    GetAllDisk(letters);
    unsigned __int64 total = 0;
    // Drives that cannot be read add 0.
    for (wchar_t letter : letters) total += GetDirFreeBytes(letter);
    return total;
}

CString CSystemInfo::GetDesktopResolutionInfo() {
    CString text;
    text.Format(L"%dx%d", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return text;
}

int CSystemInfo::IsValidDesktopResolution(int width, int height) {
    // Returns 1 when either given size is smaller than the primary screen's, e.g. 1280x720 on a
    // 1920x1080 screen. Equal sizes give 0.
    return width < GetSystemMetrics(SM_CXSCREEN) || height < GetSystemMetrics(SM_CYSCREEN) ? 1 : 0;
}

int CSystemInfo::GetColorDepth() {
    HDC screen = GetDC(nullptr);
    int bits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return bits;
}

// Finds the description under the lock once and keeps it. When several adapters are present, the
// last one that reports a description wins. Returns an empty result when the class or device list
// cannot be read.
CString CSystemInfo::GetDisplayAdapters() {
    std::lock_guard<std::mutex> hold(adapterLock);
    if (!adapterDescription.IsEmpty()) return adapterDescription;
    wchar_t classText[256] = {};
    if (!SetupDiGetClassDescriptionW(&kDisplayClass, classText, 256, nullptr)) return CString();
    HDEVINFO devices = SetupDiGetClassDevsW(&kDisplayClass, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) return CString();
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof(device);
    for (DWORD i = 0; SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
        char description[129] = {};
        // Only 128 of the 129 bytes are offered, so the text stays terminated even at full length.
        if (SetupDiGetDeviceRegistryPropertyA(devices, &device, SPDRP_DEVICEDESC, nullptr,
                                              reinterpret_cast<BYTE*>(description), 128, nullptr)) {
            adapterDescription =
                BytesToWide(description, strlen(description), CP_ACP).c_str();  // the last one wins
        }
    }
    SetupDiDestroyDeviceInfoList(devices);
    return adapterDescription;
}

// Returns 1 only when the description names AMD, ATI or Radeon and none of the listed Intel or
// NVIDIA names.
int CSystemInfo::IsDisplayAdapters() {
    const CString description = GetDisplayAdapters();
    const bool amd = ContainsNoCase(description, L"AMD") || ContainsNoCase(description, L"ATI") ||
                     ContainsNoCase(description, L"Radeon");
    const bool other = ContainsNoCase(description, L"Intel") || ContainsNoCase(description, L"NVIDIA") ||
                       ContainsNoCase(description, L"GeForce") || ContainsNoCase(description, L"GTX");
    return amd && !other ? 1 : 0;
}

// Returns the hex digits of the first DHCP-enabled adapter's address, up to six bytes with no
// separators, so twelve characters for a usual address. Empty when the adapters cannot be read or
// none uses DHCP.
CString CSystemInfo::GetMac() {
    ULONG size = 0;
    // The first call passes no buffer and only asks for the size. Any answer other than a buffer
    // overflow ends the search.
    if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW || size == 0) return CString();
    std::vector<BYTE> buffer(size);
    auto* adapters = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    if (GetAdaptersInfo(adapters, &size) != NO_ERROR) return CString();
    for (IP_ADAPTER_INFO* adapter = adapters; adapter; adapter = adapter->Next) {
        if (!adapter->DhcpEnabled) continue;
        CString mac;
        for (UINT i = 0; i < adapter->AddressLength && i < 6; ++i)
            mac.AppendFormat(L"%02X", static_cast<unsigned>(adapter->Address[i]));
        return mac;
    }
    return CString();
}
