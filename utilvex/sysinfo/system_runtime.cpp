// CSystemInfo: the .NET runtimes, the Windows Installer service and the system's rundll32.
#include <vector>

#include "frame/file_io.h"
#include "utilvex/registry.h"
#include "utilvex/system_info.h"

namespace {

const wchar_t kFrameworkKey[] = L"SOFTWARE\\Microsoft\\.NETFramework";
const wchar_t kSetupKey[] = L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP";

// The buffer starts zeroed, so if GetSystemDirectoryW fails the result is an empty string. Callers
// then append "\\rundll32.exe" to nothing.
CString SystemFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

// The 32-bit system folder of 64-bit Windows; empty elsewhere.
CString Wow64Folder() {
    wchar_t folder[MAX_PATH] = {};
    // GetSystemWow64DirectoryW returns 0 on 32-bit Windows, which gives the empty string.
    return GetSystemWow64DirectoryW(folder, MAX_PATH) ? CString(folder) : CString();
}

}  // namespace

int CSystemInfo::IsFileExist(const CString& path) {
    // Tests existence and read access in one step. The file is opened for reading with every share
    // mode, so a file that others hold open still counts. A folder, or a file that refuses read
    // access, gives 0.
    utilvex::ScopedHandle file(CreateFileW(path.GetString(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
    return file.Valid() ? 1 : 0;
}

int CSystemInfo::ISdonet20spIsInstall(int minimumServicePack) {
    CString qdrm;
    CRegedit::ReadSZ(HKEY_LOCAL_MACHINE, kFrameworkKey, L"InstallQDRM", qdrm);
    // An exact, case-sensitive "TRUE" returns 1 at once, and minimumServicePack is not looked at.
    if (qdrm == L"TRUE") return 1;

    HKEY setup = nullptr;
    // Any failure to open the setup key counts as not installed.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSetupKey, 0, KEY_ALL_ACCESS, &setup) != ERROR_SUCCESS) return 0;
    int result = 0;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        // The length is reset on each pass because RegEnumKeyExW overwrites it with the name's
        // length. The next call needs the buffer size in characters.
        DWORD length = 256;
        if (RegEnumKeyExW(setup, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // Only a subkey name that starts with "v2.0", such as "v2.0.50727", is examined. Earlier
        // subkeys without that prefix are skipped.
        if (wcsncmp(name, L"v2.0", 4) != 0) continue;
        HKEY version = nullptr;
        if (RegOpenKeyExW(setup, name, 0, KEY_ALL_ACCESS, &version) == ERROR_SUCCESS) {
            DWORD servicePack = 0, size = sizeof(servicePack), type = 0;
            // Example: SP 2 with a minimum of 1 gives 1. A missing SP value, or one below the
            // minimum, leaves the result 0.
            if (RegQueryValueExW(version, L"SP", nullptr, &type, reinterpret_cast<BYTE*>(&servicePack),
                                 &size) == ERROR_SUCCESS &&
                static_cast<int>(servicePack) >= minimumServicePack)
                result = 1;
            RegCloseKey(version);
        }
        break;  // only the first v2.0 key counts
    }
    RegCloseKey(setup);
    return result;
}

int CSystemInfo::ISdonet40IsInstall() {
    DWORD install40 = 0, install4 = 0;
    // Both key spellings are read. A non-zero Install in either one satisfies the first half of
    // the test.
    CRegedit::ReadDWORD(HKEY_LOCAL_MACHINE, CString(kSetupKey) + L"\\v4.0\\Full", L"Install", install40);
    CRegedit::ReadDWORD(HKEY_LOCAL_MACHINE, CString(kSetupKey) + L"\\v4\\Full", L"Install", install4);
    CString root;
    CRegedit::ReadSZ(HKEY_LOCAL_MACHINE, kFrameworkKey, L"InstallRoot", root);
    // When InstallRoot is missing or empty, a default root is used and also written back to the
    // registry. The root must end in a backslash, because the folder name is appended directly.
    if (root.IsEmpty()) {
        root = L"C:\\Windows\\Microsoft.NET\\Framework\\";
        CRegedit::WriteSZ(HKEY_LOCAL_MACHINE, kFrameworkKey, L"InstallRoot", root);
    }
    // Example: root "C:\\Windows\\Microsoft.NET\\Framework\\" checks
    // "C:\\Windows\\Microsoft.NET\\Framework\\v4.0.30319\\System.Web.dll".
    return (install40 || install4) && IsFileExist(root + L"v4.0.30319\\System.Web.dll") ? 1 : 0;
}

int CSystemInfo::IsWindowsInstallerValid() {
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    if (!manager) return 0;
    int valid = 0;
    SC_HANDLE service = OpenServiceW(manager, L"msiserver", SERVICE_ALL_ACCESS);
    if (service) {
        DWORD needed = 0;
        // The first call only reports the needed size. Each buffer has at least one byte, so
        // data() is valid even when the size query reports 0.
        QueryServiceConfigW(service, nullptr, 0, &needed);
        std::vector<BYTE> config(needed ? needed : 1);
        bool configRead =
            needed && QueryServiceConfigW(service, reinterpret_cast<QUERY_SERVICE_CONFIGW*>(config.data()),
                                          needed, &needed);
        DWORD descriptionNeeded = 0;
        QueryServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, nullptr, 0, &descriptionNeeded);
        std::vector<BYTE> description(descriptionNeeded ? descriptionNeeded : 1);
        bool descriptionRead =
            descriptionNeeded && QueryServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, description.data(),
                                                      descriptionNeeded, &descriptionNeeded);
        // The service is valid only when both the configuration and the description were read and
        // its start type is not disabled. Manual and automatic starts both pass.
        if (configRead && descriptionRead &&
            reinterpret_cast<QUERY_SERVICE_CONFIGW*>(config.data())->dwStartType != SERVICE_DISABLED)
            valid = 1;
        CloseServiceHandle(service);
    }
    // Once the manager is open, both handles are closed on every path.
    CloseServiceHandle(manager);
    return valid;
}

int CSystemInfo::VerifyRundll32() {
    if (!IsFileExist(SystemFolder() + L"\\rundll32.exe")) return 0;
    // Under WOW64 both copies must exist: the native one in the system folder and the 32-bit one.
    if (IsWow64() && !IsFileExist(Wow64Folder() + L"\\rundll32.exe")) return 0;
    return 1;
}

CString CSystemInfo::GetRundll32Info() {
    // Points to the 32-bit system folder under WOW64 and to the system folder otherwise.
    return (IsWow64() ? Wow64Folder() : SystemFolder()) + L"\\rundll32.exe";
}
