// CSystemInfo: the operating system's display text and the support checks built on it.
#include "utilvex/system_info.h"

namespace {

using IsWow64Function = BOOL(WINAPI*)(HANDLE, PBOOL);

// The system's 64-bit-emulation query, looked up once (absent on the oldest systems).
IsWow64Function Wow64Query() {
    // Function-local static, so GetProcAddress runs on the first call only. Every later call
    // returns the same pointer, which is null where kernel32 exports no IsWow64Process.
    static IsWow64Function query = reinterpret_cast<IsWow64Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "IsWow64Process")));
    return query;
}

// The version as the system reports it to this process (a program without a compatibility
// manifest is told 6.2 on later systems).
OSVERSIONINFOEXW PlainVersion() {
    // The struct is zeroed first, so any field the call leaves unset reads as 0. The size member
    // tells GetVersionExW that the extended layout is passed, so product type, suite mask and
    // service-pack numbers are filled in too.
    OSVERSIONINFOEXW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
#if defined(_MSC_VER)
#pragma warning(suppress : 4996)
#endif
    // The result is ignored. If the call fails, the platform id and version numbers stay 0, so
    // every version test built on them fails.
    GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version));
    return version;
}

// Maps a GetProductInfo product type to the edition words appended after the product name. Codes 4
// and 10 share one text. Any unlisted code yields an empty string, so only the product name
// remains.
const wchar_t* EditionName(DWORD productType) {
    switch (productType) {
        case 1:
            return L"Ultimate Edition";
        case 2:
            return L"Home Basic Edition";
        case 3:
            return L"Home Premium Edition";
        case 4:
        case 10:
            return L"Enterprise Edition";
        case 6:
            return L"Business Edition";
        case 7:
            return L"Standard Edition";
        case 8:
            return L"Datacenter Edition";
        case 9:
            return L"Small Business Server";
        case 11:
            return L"Starter Edition";
        case 12:
            return L"Datacenter Edition (core installation)";
        case 13:
            return L"Standard Edition (core installation)";
        case 14:
            return L"Enterprise Edition (core installation)";
        case 15:
            return L"Enterprise Edition for Itanium-based Systems";
        case 17:
            return L"Web Server Edition";
        case 18:
            return L"Cluster Server Edition";
        case 25:
            return L"Small Business Server Premium Edition";
        case 48:
            return L"Professional";
        default:
            return L"";
    }
}

// Appends the product and edition for a 5.x version. Each else-if chain stops at the first match,
// so the order of the tests decides the text when the suite mask carries several bits. Example:
// 5.2, a server, AMD64, enterprise bit set, no R2 metric gives "Windows Server 2003, Enterprise
// x64 Edition".
void AppendVersion5(CString& text, const OSVERSIONINFOEXW& version, const SYSTEM_INFO& system) {
    const bool workstation = version.wProductType == VER_NT_WORKSTATION;
    const WORD suite = version.wSuiteMask;
    const WORD architecture = system.wProcessorArchitecture;
    if (version.dwMinorVersion == 2) {
        if (GetSystemMetrics(SM_SERVERR2))
            text += L"Windows Server 2003 R2, ";
        else if (suite & VER_SUITE_STORAGE_SERVER)
            text += L"Windows Storage Server 2003";
        else if (suite & VER_SUITE_WH_SERVER)
            text += L"Windows Home Server";
        else if (workstation && architecture == PROCESSOR_ARCHITECTURE_AMD64)
            text += L"Windows XP Professional x64 Edition";
        else
            text += L"Windows Server 2003, ";
        // A workstation gets no edition after the product name, so "Windows XP Professional x64
        // Edition" stands alone.
        if (!workstation) {
            if (architecture == PROCESSOR_ARCHITECTURE_IA64) {
                if (suite & VER_SUITE_DATACENTER)
                    text += L"Datacenter Edition for Itanium-based Systems";
                else if (suite & VER_SUITE_ENTERPRISE)
                    text += L"Enterprise Edition for Itanium-based Systems";
            } else if (architecture == PROCESSOR_ARCHITECTURE_AMD64) {
                if (suite & VER_SUITE_DATACENTER)
                    text += L"Datacenter x64 Edition";
                else if (suite & VER_SUITE_ENTERPRISE)
                    text += L"Enterprise x64 Edition";
                else
                    text += L"Standard x64 Edition";
            } else {
                // The compute-cluster bit is tested before datacenter and enterprise. A mask with
                // both the compute and datacenter bits therefore reads "Compute Cluster Edition".
                if (suite & VER_SUITE_COMPUTE_SERVER)
                    text += L"Compute Cluster Edition";
                else if (suite & VER_SUITE_DATACENTER)
                    text += L"Datacenter Edition";
                else if (suite & VER_SUITE_ENTERPRISE)
                    text += L"Enterprise Edition";
                else if (suite & VER_SUITE_BLADE)
                    text += L"Web Edition";
                else
                    text += L"Standard Edition";
            }
        }
    } else if (version.dwMinorVersion == 1) {
        // On 5.1 only the personal suite bit decides between Home Edition and Professional;
        // product type is not consulted.
        text += L"Windows XP ";
        text += (suite & VER_SUITE_PERSONAL) ? L"Home Edition" : L"Professional";
    } else if (version.dwMinorVersion == 0) {
        text += L"Windows 2000 ";
        if (workstation)
            text += L"Professional";
        else if (suite & VER_SUITE_DATACENTER)
            text += L"Datacenter Server";
        else if (suite & VER_SUITE_ENTERPRISE)
            text += L"Advanced Server";
        else
            text += L"Server";
    }
}

// Builds the text in this order: "Microsoft ", product, edition, service-pack text, build,
// bitness. Example: 6.1 workstation, product type 1, build 7601, AMD64, no service-pack text gives
// "Microsoft Windows 7 Ultimate Edition (build 7601), 64-bit".
CString BuildOSDisplayName() {
    OSVERSIONINFOEXW version = PlainVersion();
    // The true numbers, whatever the process's manifest says.
    using VersionNumbers = void(WINAPI*)(DWORD*, DWORD*, DWORD*);
    // When ntdll has no such export, the numbers from PlainVersion stay in use. Those may be the
    // 6.2 that an unmanifested process is told.
    auto numbers = reinterpret_cast<VersionNumbers>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetNtVersionNumbers")));
    if (numbers) {
        DWORD major = 0, minor = 0, build = 0;
        numbers(&major, &minor, &build);
        version.dwMajorVersion = major;
        version.dwMinorVersion = minor;
        // Only the low 16 bits of the build value are kept, so the build prints as a plain number.
        version.dwBuildNumber = build & 0xFFFF;
    }
    SYSTEM_INFO system = {};
    using NativeInfo = void(WINAPI*)(SYSTEM_INFO*);
    // GetNativeSystemInfo reports the real processor architecture even to a 32-bit process on
    // 64-bit Windows. The GetSystemInfo fallback reports the process's own view.
    auto native = reinterpret_cast<NativeInfo>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "GetNativeSystemInfo")));
    if (native)
        native(&system);
    else
        GetSystemInfo(&system);

    // A non-NT platform, or any major below 5, yields an empty string. IsSupportOSWithGM then
    // finds no name and returns 0.
    if (version.dwPlatformId != VER_PLATFORM_WIN32_NT || version.dwMajorVersion < 5) return CString();

    const bool workstation = version.wProductType == VER_NT_WORKSTATION;
    CString text = L"Microsoft ";
    const DWORD major = version.dwMajorVersion, minor = version.dwMinorVersion;
    // Only 10.0 is named here. Any major other than 5, 6 or 10 (or 10 with a non-zero minor)
    // leaves just "Microsoft " before the service pack, build and bitness.
    if (major == 10 && minor == 0) {
        text += workstation ? L"Windows 10 " : L"Windows Server 2016 Technical Preview ";
    } else if (major == 6) {
        static const wchar_t* const names[4][2] = {{L"Windows Vista ", L"Windows Server 2008 "},
                                                   {L"Windows 7 ", L"Windows Server 2008 R2 "},
                                                   {L"Windows 8 ", L"Windows Server 2012 "},
                                                   {L"Windows 8.1 ", L"Windows Server 2012 R2 "}};
        // The row is the minor version; the column is 0 for a workstation and 1 for a server. So
        // 6.1 on a server gives "Windows Server 2008 R2 ". A minor above 3 appends no product
        // name, but the edition is still looked up.
        if (minor <= 3) text += names[minor][workstation ? 0 : 1];
        DWORD productType = 0;
        // Service pack 0.0 is passed. When GetProductInfo fails, nothing is appended.
        if (GetProductInfo(major, minor, 0, 0, &productType)) text += EditionName(productType);
    } else if (major == 5) {
        AppendVersion5(text, version, system);
    }
    // The service-pack text, with a leading space, is appended only when it has at least one
    // character.
    if (version.szCSDVersion[0]) {
        text += L" ";
        text += version.szCSDVersion;
    }
    CString build;
    // The build is formatted as a signed int, e.g. " (build 7601)".
    build.Format(L" (build %d)", static_cast<int>(version.dwBuildNumber));
    text += build;
    // For 6.x and 10.x the native architecture decides the bitness. An architecture other than
    // AMD64 or x86 gets no bitness suffix at all.
    if (major < 6) {
        // A 64-bit process runs on 64-bit Windows only; a 32-bit one asks about emulation.
        const bool is64 = sizeof(void*) == 8 || CSystemInfo::IsWow64();
        text += is64 ? L", 64-bit" : L", 32-bit";
    } else if (system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64) {
        text += L", 64-bit";
    } else if (system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL) {
        text += L", 32-bit";
    }
    return text;
}

}  // namespace

CString CSystemInfo::GetOSInfo() {
    return BuildOSDisplayName();
}

// Returns 0 for 5.1 and 5.2 and 1 for every other version. It reads PlainVersion, so a later
// system that reports 6.2 to an unmanifested process gives 1.
int CSystemInfo::IsSupportOSWithRH() {
    OSVERSIONINFOEXW version = PlainVersion();
    return version.dwMajorVersion == 5 && (version.dwMinorVersion == 1 || version.dwMinorVersion == 2) ? 0
                                                                                                       : 1;
}

int CSystemInfo::IsSupportOSWithBS() {
    OSVERSIONINFOEXW version = PlainVersion();
    // Any 5.2 gives 0. A 5.1 gives 0 only with service pack major 2, so service pack 1 or 3 gives
    // 1.
    if (version.dwMajorVersion == 5 && version.dwMinorVersion == 2) return 0;
    if (version.dwMajorVersion == 5 && version.dwMinorVersion == 1 && version.wServicePackMajor == 2)
        return 0;
    return 1;
}

// The match is a substring search in the display name. "Microsoft Windows 8" also matches
// "Microsoft Windows 8.1 ...", and "Server 2008" matches "2008 R2". "Microsoft Windows 10 ..."
// matches no entry and gives 0.
int CSystemInfo::IsSupportOSWithGM() {
    static const wchar_t* const supported[] = {
        L"Microsoft Windows NT 4.0",      L"Microsoft Windows 2000",        L"Microsoft Windows XP",
        L"Microsoft Windows Server 2003", L"Microsoft Windows Server 2008", L"Microsoft Windows Vista",
        L"Microsoft Windows 7",           L"Microsoft Windows 8",           L"Microsoft Windows Server 2012",
    };
    const CString text = BuildOSDisplayName();
    for (const wchar_t* name : supported)
        if (text.Find(name) >= 0) return 1;
    return 0;
}

int CSystemInfo::IsWow64() {
    IsWow64Function query = Wow64Query();
    BOOL wow64 = FALSE;
    // Returns 1 only when IsWow64Process exists, succeeds and reports emulation. A missing
    // function leaves wow64 FALSE and gives 0; a failed call also returns 0.
    if (query && !query(GetCurrentProcess(), &wow64)) return 0;
    return wow64 ? 1 : 0;
}
