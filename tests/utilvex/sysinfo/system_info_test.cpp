// CSystemInfo through utilvex.dll, each member against what the test reads from the system by
// other roads (the WMI command-line tool, other system calls, registry values it writes itself).
#include <gtest/gtest.h>
#include <iphlpapi.h>
#include <setupapi.h>
#include <devguid.h>

#include <cmath>

#include "sysinfo_test_support.h"
#include "utilvex/system_info.h"

namespace {

// Copies the CString's characters into a std::wstring so EXPECT_EQ can compare it with the
// std::wstring values gathered from the system and print both sides on failure.
std::wstring Text(const CString& text) {
    return text.GetString();
}

// Reads a REG_SZ value under HKEY_LOCAL_MACHINE into a 1024-character buffer. Any failure gives an
// empty string, so a later comparison fails visibly instead of throwing: a missing key or value, a
// value of another type, or one too long for the buffer.
std::wstring ReadHklmText(const wchar_t* key, const wchar_t* name) {
    wchar_t value[1024] = {};
    // The size is in bytes, as RegGetValueW expects, so 1024 wide characters is 2048 bytes.
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return std::wstring();
    return value;
}

// The value of a registry value as it is stored, put back as it was when the test ends.
class SavedValue {
public:
    // The first query passes a null buffer and only learns the size; the second fills data_ and
    // records the type. RRF_NOEXPAND keeps REG_EXPAND_SZ text unexpanded, so the destructor writes
    // back exactly what was stored. If the value is absent, existed_ stays false and the
    // destructor deletes whatever the test created.
    SavedValue(HKEY root, const std::wstring& key, const std::wstring& name)
        : root_(root), key_(key), name_(name) {
        DWORD size = 0;
        existed_ = RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type_, nullptr,
                                &size) == ERROR_SUCCESS;
        if (existed_) {
            data_.resize(size);
            RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type_, data_.data(),
                         &size);
        }
    }
    // Runs at scope exit, so registry writes are undone even when an ASSERT leaves the test early.
    // The saved type and bytes go back, or the value is removed if it did not exist before. The
    // empty name, the key's default value, works the same way.
    ~SavedValue() {
        if (existed_) {
            RegSetKeyValueW(root_, key_.c_str(), name_.c_str(), type_, data_.data(),
                            static_cast<DWORD>(data_.size()));
        } else {
            RegDeleteKeyValueW(root_, key_.c_str(), name_.c_str());
        }
    }
    // Counts the terminating zero in the byte size: "abc" is written as (3 + 1) * 2 = 8 bytes.
    void SetText(const std::wstring& text) {
        RegSetKeyValueW(root_, key_.c_str(), name_.c_str(), REG_SZ, text.c_str(),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    void SetNumber(DWORD value) {
        RegSetKeyValueW(root_, key_.c_str(), name_.c_str(), REG_DWORD, &value, sizeof(value));
    }
    void Delete() { RegDeleteKeyValueW(root_, key_.c_str(), name_.c_str()); }
    // The stored bytes and type right now.
    std::string Bytes(DWORD* type) const {
        // Reads through RegQueryValueExW so the bytes come back as stored, without RegGetValueW's
        // termination handling for string types. Any failure, to open the key or to read the
        // value, gives zero bytes.
        HKEY key = nullptr;
        if (RegOpenKeyExW(root_, key_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::string();
        // The std::string is only a byte buffer here. At most 4096 bytes are read, and the resize
        // below trims it to the count actually returned.
        std::string bytes(4096, '\0');
        DWORD size = static_cast<DWORD>(bytes.size());
        if (RegQueryValueExW(key, name_.c_str(), nullptr, type, reinterpret_cast<BYTE*>(&bytes[0]), &size) !=
            ERROR_SUCCESS)
            size = 0;
        RegCloseKey(key);
        bytes.resize(size);
        return bytes;
    }

private:
    HKEY root_;
    std::wstring key_, name_;
    // Whether the value existed at construction; it makes the destructor restore rather than
    // delete.
    bool existed_ = false;
    DWORD type_ = 0;
    // The raw bytes as they were stored, including any terminator the value had.
    std::vector<BYTE> data_;
};

// Copies of the caller program and the library in a folder of their own, so the system can be
// told to report another version to each copy.
std::wstring OsTextAs(const std::wstring& wineVersion) {
    std::wstring folder = MakeScratchFolder(L"os_" + wineVersion);
    // The version goes into the executable name because the per-application key below is matched
    // on that file name.
    std::wstring exe = folder + L"caller_" + wineVersion + L".exe";
    CopyFileW((TestExeDirectory() + L"sysinfo_caller.exe").c_str(), exe.c_str(), FALSE);
    CopyFileW((TestExeDirectory() + L"utilvex.dll").c_str(), (folder + L"utilvex.dll").c_str(), FALSE);
    // Under Wine, a Version value in AppDefaults for this file name makes Wine report that Windows
    // version to the process.
    std::wstring key = L"Software\\Wine\\AppDefaults\\caller_" + wineVersion + L".exe";
    RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Version", REG_SZ, wineVersion.c_str(),
                    static_cast<DWORD>((wineVersion.size() + 1) * sizeof(wchar_t)));
    // The caller is run with the argument os, and its whole standard output is the result compared
    // against each case's text.
    std::wstring text = RunAndReadOutput(L"\"" + exe + L"\" os");
    // Removed right after the run, so later runs and tests see the default version again.
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    return text;
}

TEST(SystemInfo, OperatingSystemTextAndSupportChecks) {
    // Wine reports these versions to a program told so; the texts are written out from the
    // version numbers, product type, edition and service pack each one reports.
    struct Case {
        const wchar_t* wineVersion;
        const wchar_t* expected;  // text, then the RH, BS and GM checks
    } cases[] = {
        // 10.0 (the program is told 6.2 without a manifest; the true numbers still say 10).
        {L"win10", L"Microsoft Windows 10  (build 18362), 64-bit\n1\n1\n0\n"},
        {L"win81", L"Microsoft Windows 8.1  (build 9600), 64-bit\n1\n1\n1\n"},
        // 6.1 workstation with an edition number outside the table, and 6.1 server "Standard".
        {L"win2008r2", L"Microsoft Windows 7  Service Pack 1 (build 7601), 64-bit\n1\n1\n1\n"},
        {L"win7",
         L"Microsoft Windows Server 2008 R2 Standard Edition Service Pack 1 (build 7601), 64-bit\n1\n1\n1\n"},
        {L"win2008",
         L"Microsoft Windows Server 2008 Standard Edition Service Pack 2 (build 6002), 64-bit\n1\n1\n1\n"},
        // 5.2 workstation on x64; 5.1 with service pack 3; 5.0.
        {L"winxp64",
         L"Microsoft Windows XP Professional x64 Edition Service Pack 2 (build 3790), 64-bit\n0\n0\n1\n"},
        {L"winxp", L"Microsoft Windows XP Professional Service Pack 3 (build 2600), 64-bit\n0\n1\n1\n"},
        {L"win2k", L"Microsoft Windows 2000 Professional Service Pack 4 (build 2195), 64-bit\n1\n1\n1\n"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the Wine version name, converted to UTF-8 because gtest's trace
        // takes narrow text.
        SCOPED_TRACE(ToCodePage(c.wineVersion, CP_UTF8));
        EXPECT_EQ(OsTextAs(c.wineVersion), c.expected);
    }
    // Asked in the test process itself, not in the caller copy; a 64-bit process does not run
    // under WOW64, so the answer is 0.
    EXPECT_EQ(CSystemInfo::IsWow64(), 0);  // a 64-bit process
}

TEST(SystemInfo, ProcessorAndMemory) {
    // The name must match processor 0's ProcessorNameString character for character.
    EXPECT_EQ(Text(CSystemInfo::GetCPUName()),
              ReadHklmText(L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0", L"ProcessorNameString"));
    // Guards against both sides being empty, which would let the comparison above pass without
    // checking anything.
    EXPECT_FALSE(CSystemInfo::GetCPUName().IsEmpty());

    // WmicValues gives one entry per instance, and only one computer system is expected. Its byte
    // count is compared as decimal text.
    std::vector<std::wstring> total = WmicValues(L"computersystem get TotalPhysicalMemory");
    ASSERT_EQ(total.size(), 1u);
    EXPECT_EQ(std::to_wstring(CSystemInfo::GetTotalPhysicalMemory()), total[0]);
    // Free memory changes between calls, so it is only bounded: above 0 and no more than the
    // total.
    const unsigned __int64 free = CSystemInfo::GetFreePhysicalMemory();
    EXPECT_GT(free, 0u);
    EXPECT_LE(free, CSystemInfo::GetTotalPhysicalMemory());

    // Each of five calls in a row is checked on its own. A result passes if it is NaN or lies
    // between 0 and 100 inclusive.
    for (int i = 0; i < 5; ++i) {
        double usage = CSystemInfo::GetCpuUsage();
        EXPECT_TRUE(std::isnan(usage) || (usage >= 0 && usage <= 100)) << usage;
    }
}

TEST(SystemInfo, DrivesAndFreeBytes) {
    // Both queries list the same logical disks in the same order, so ids[i] and free[i] describe
    // one disk. The size check guards that pairing.
    std::vector<std::wstring> ids = WmicValues(L"logicaldisk get DeviceID");
    std::vector<std::wstring> free = WmicValues(L"logicaldisk get FreeSpace");
    ASSERT_FALSE(ids.empty());
    ASSERT_EQ(ids.size(), free.size());

    // The vector starts with a sentinel '#', so the test can tell that GetAllDisk appends letters
    // rather than replacing the contents.
    std::vector<wchar_t> letters = {L'#'};
    CSystemInfo::GetAllDisk(letters);
    // One letter per disk plus the sentinel. letters[i + 1] followed by ':' must equal WMI's
    // DeviceID in the same order: 'C' gives "C:".
    ASSERT_EQ(letters.size(), ids.size() + 1);
    EXPECT_EQ(letters[0], L'#');  // appended, not cleared
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(std::wstring(1, letters[i + 1]) + L":", ids[i]);
    // A second call appends another full set: with 3 disks the size goes from 4 to 7.
    CSystemInfo::GetAllDisk(letters);
    EXPECT_EQ(letters.size(), 2 * ids.size() + 1);

    // Other programs write to these drives meanwhile: equal within 2 GB.
    const double slack = 2048.0 * 1024 * 1024;
    // The per-drive answers are summed here and compared below with GetTotalDirFreeBytes, within
    // the same 2 GB slack.
    unsigned __int64 sum = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        // Only the drive letter is passed, the first character of a DeviceID such as "C:".
        unsigned __int64 bytes = CSystemInfo::GetDirFreeBytes(ids[i][0]);
        // _wtof parses WMI's free-space text as a double. Doubles are exact enough for a 2 GB
        // tolerance.
        EXPECT_NEAR(static_cast<double>(bytes), _wtof(free[i].c_str()), slack) << ToCodePage(ids[i], CP_UTF8);
        sum += bytes;
    }
    EXPECT_NEAR(static_cast<double>(CSystemInfo::GetTotalDirFreeBytes()), static_cast<double>(sum), slack);
    // The system drive is the first character of the system directory, e.g. 'C' from
    // C:\Windows\system32.
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    EXPECT_NEAR(static_cast<double>(CSystemInfo::GetSystemDirFreeBytes()),
                static_cast<double>(CSystemInfo::GetDirFreeBytes(system[0])), slack);

    wchar_t absent = 0;
    // Searches from Y down to E for a letter with no drive. Bit 0 of GetLogicalDrives is A, so Y
    // tests bit 24. A to D are never chosen.
    for (wchar_t letter = L'Y'; letter > L'D'; --letter) {
        if (!(GetLogicalDrives() & (1u << (letter - L'A')))) {
            absent = letter;
            break;
        }
    }
    // If every letter from E to Y is in use, there is no absent drive to test and the test stops.
    ASSERT_NE(absent, 0);
    // An absent drive and a character that is not a drive letter both give 0 rather than an error.
    EXPECT_EQ(CSystemInfo::GetDirFreeBytes(absent), 0u);
    EXPECT_EQ(CSystemInfo::GetDirFreeBytes(L'?'), 0u);
}

TEST(SystemInfo, ScreenAndAdapter) {
    std::vector<std::wstring> width =
        WmicValues(L"path Win32_VideoController get CurrentHorizontalResolution");
    std::vector<std::wstring> height =
        WmicValues(L"path Win32_VideoController get CurrentVerticalResolution");
    std::vector<std::wstring> bits = WmicValues(L"path Win32_VideoController get CurrentBitsPerPixel");
    // Exactly one video controller is expected, since the desktop has a single current resolution
    // to compare with.
    ASSERT_EQ(width.size(), 1u);
    ASSERT_EQ(height.size(), 1u);
    ASSERT_EQ(bits.size(), 1u);
    // The text is width, 'x' and height with no spaces, e.g. "1920x1080".
    EXPECT_EQ(Text(CSystemInfo::GetDesktopResolutionInfo()), width[0] + L"x" + height[0]);
    EXPECT_EQ(std::to_wstring(CSystemInfo::GetColorDepth()), bits[0]);

    const int w = _wtoi(width[0].c_str()), h = _wtoi(height[0].c_str());
    // One dimension one pixel below the current size gives 1. The current size itself, or 100
    // pixels more in both dimensions, gives 0.
    EXPECT_EQ(CSystemInfo::IsValidDesktopResolution(w - 1, h), 1);
    EXPECT_EQ(CSystemInfo::IsValidDesktopResolution(w, h - 1), 1);
    EXPECT_EQ(CSystemInfo::IsValidDesktopResolution(w, h), 0);
    EXPECT_EQ(CSystemInfo::IsValidDesktopResolution(w + 100, h + 100), 0);

    // Without a description of the display class the adapters are not read.
    const std::wstring classKey =
        L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E968-E325-11CE-BFC1-08002BE10318}";
    // The empty name selects the display class key's default value. SavedValue puts it back when
    // the test ends, since these writes go to HKEY_LOCAL_MACHINE.
    SavedValue classText(HKEY_LOCAL_MACHINE, classKey, L"");
    classText.Delete();
    EXPECT_EQ(Text(CSystemInfo::GetDisplayAdapters()), L"");

    // With it: the description of the last present adapter, read here through the device list.
    classText.SetText(L"Display adapters");
    std::wstring expected;
    // Lists present display-class devices. expected is overwritten on each successful
    // SPDRP_DEVICEDESC read, so a device whose description cannot be read does not replace the
    // previous one.
    HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_DISPLAY, nullptr, nullptr, DIGCF_PRESENT);
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof(device);
    for (DWORD i = 0; SetupDiEnumDeviceInfo(devices, i, &device); ++i) {
        // 256 wide characters. sizeof gives the size in bytes, which is what
        // SetupDiGetDeviceRegistryPropertyW takes.
        wchar_t description[256] = {};
        if (SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_DEVICEDESC, nullptr,
                                              reinterpret_cast<BYTE*>(description), sizeof(description),
                                              nullptr))
            expected = description;
    }
    SetupDiDestroyDeviceInfoList(devices);
    // Without any readable adapter description there is nothing to match, so the test stops here.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Text(CSystemInfo::GetDisplayAdapters()), expected);
    classText.Delete();
    EXPECT_EQ(Text(CSystemInfo::GetDisplayAdapters()), expected);  // kept for the process once found

    // The vendor answer is recomputed from the same description. Upper-casing makes the search
    // ignore case, and each word matches anywhere as a substring. AMD-like words count only when
    // no Intel or NVIDIA word is present: "AMD Radeon RX" gives 1, but a text containing both
    // "RADEON" and "NVIDIA" gives 0.
    CString upper = CString(expected.c_str());
    upper.MakeUpper();
    const bool amd = upper.Find(L"AMD") >= 0 || upper.Find(L"ATI") >= 0 || upper.Find(L"RADEON") >= 0;
    const bool other = upper.Find(L"INTEL") >= 0 || upper.Find(L"NVIDIA") >= 0 ||
                       upper.Find(L"GEFORCE") >= 0 || upper.Find(L"GTX") >= 0;
    EXPECT_EQ(CSystemInfo::IsDisplayAdapters(), amd && !other ? 1 : 0);
}

TEST(SystemInfo, MacOfTheFirstAdapterUsingDhcp) {
    // The adapters as the WMI tool lists them, in the system's order.
    std::vector<std::wstring> dhcp = WmicValues(L"nicconfig get DHCPEnabled");
    std::vector<std::wstring> macs = WmicValues(L"nicconfig get MACAddress");
    ASSERT_EQ(dhcp.size(), macs.size());
    std::wstring expected;
    // Takes the first adapter, in WMI's order, whose DHCPEnabled is true. An entry with an empty
    // MAC leaves expected empty, so the search moves on to the next adapter.
    for (size_t i = 0; i < dhcp.size() && expected.empty(); ++i) {
        // WMIC prints a true value as TRUE on Windows and as -1 under Wine, so both count.
        if (dhcp[i] != L"TRUE" && dhcp[i] != L"-1") continue;
        // The MAC is expected without colons and in upper case: 00:1a:2b:3c:4d:5e becomes
        // 001A2B3C4D5E.
        for (wchar_t c : macs[i])
            if (c != L':') expected += static_cast<wchar_t>(towupper(c));
    }
    CSystemInfo info;
    EXPECT_EQ(Text(info.GetMac()), expected);
    // The length is checked on its own: 12 hex digits when a DHCP adapter was found, 0 when none
    // was.
    EXPECT_EQ(info.GetMac().GetLength(), expected.empty() ? 0 : 12);
}

TEST(SystemInfo, Rundll32AndInstaller) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    const std::wstring path = std::wstring(system) + L"\\rundll32.exe";
    // The expected path is the system directory plus \rundll32.exe, with no other normalisation.
    EXPECT_EQ(Text(CSystemInfo::GetRundll32Info()), path);
    // The answer must first agree with whether the file exists, and then must be 1 outright, so a
    // missing file fails the test as well.
    EXPECT_EQ(CSystemInfo::VerifyRundll32(), FileExists(path) ? 1 : 0);
    EXPECT_EQ(CSystemInfo::VerifyRundll32(), 1);

    // The installer service as the service manager describes it.
    int expected = 0;
    // Only connect and query-config rights are requested, which is enough for both queries below.
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    SC_HANDLE service = manager ? OpenServiceW(manager, L"msiserver", SERVICE_QUERY_CONFIG) : nullptr;
    if (service) {
        BYTE buffer[8192];
        DWORD needed = 0;
        auto* config = reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer);
        BYTE description[8192];
        // expected becomes 1 only if the service opens, both its configuration and its description
        // can be read, and its start type is not disabled. Any failure along the way leaves it at
        // 0.
        if (QueryServiceConfigW(service, config, sizeof(buffer), &needed) &&
            QueryServiceConfig2W(service, SERVICE_CONFIG_DESCRIPTION, description, sizeof(description),
                                 &needed))
            expected = config->dwStartType != SERVICE_DISABLED ? 1 : 0;
        CloseServiceHandle(service);
    }
    if (manager) CloseServiceHandle(manager);
    // IsWindowsInstallerValid is called on an instance, unlike the static calls above.
    CSystemInfo info;
    EXPECT_EQ(info.IsWindowsInstallerValid(), expected);
}

// Key paths under HKEY_LOCAL_MACHINE that both .NET tests read and write.
const wchar_t kFramework[] = L"SOFTWARE\\Microsoft\\.NETFramework";
const wchar_t kNdp[] = L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP";

TEST(SystemInfo, DotNet40) {
    // All three values are restored when the test ends, whatever it set them to.
    SavedValue root(HKEY_LOCAL_MACHINE, kFramework, L"InstallRoot");
    SavedValue install4(HKEY_LOCAL_MACHINE, std::wstring(kNdp) + L"\\v4\\Full", L"Install");
    SavedValue install40(HKEY_LOCAL_MACHINE, std::wstring(kNdp) + L"\\v4.0\\Full", L"Install");
    // A scratch framework root with a v4.0.30319 folder. The DLL holds just the two bytes "MZ", so
    // the test depends on the file existing, not on it being a real assembly.
    std::wstring folder = MakeScratchFolder(L"framework");
    CreateDirectoryW((folder + L"v4.0.30319").c_str(), nullptr);
    const std::wstring dll = folder + L"v4.0.30319\\System.Web.dll";
    WriteFileBytes(dll, "MZ");
    CSystemInfo info;

    // With InstallRoot pointing at the scratch folder, the sequence below gives these answers: v4
    // = 1 gives 1; v4 = 0 gives 0; then v4.0 = 1 gives 1 again; once the DLL is deleted the answer
    // is 0.
    root.SetText(folder);
    install40.Delete();
    install4.SetNumber(1);
    EXPECT_EQ(info.ISdonet40IsInstall(), 1);
    install4.SetNumber(0);
    EXPECT_EQ(info.ISdonet40IsInstall(), 0);
    install40.SetNumber(1);
    EXPECT_EQ(info.ISdonet40IsInstall(), 1);
    DeleteFileW(dll.c_str());
    EXPECT_EQ(info.ISdonet40IsInstall(), 0);

    // An empty root: the default folder is written back (characters without a terminating zero)
    // whatever the answer.
    root.SetText(L"");
    // With an empty root the answer follows the fixed default folder on drive C, so the
    // expectation checks that path directly.
    const bool defaultHasDll =
        FileExists(L"C:\\Windows\\Microsoft.NET\\Framework\\v4.0.30319\\System.Web.dll");
    EXPECT_EQ(info.ISdonet40IsInstall(), defaultHasDll ? 1 : 0);
    DWORD type = 0;
    // The expected stored value is the default folder's UTF-16 characters with no trailing zero:
    // 35 characters, 70 bytes.
    const std::wstring expected = L"C:\\Windows\\Microsoft.NET\\Framework\\";
    std::string stored = root.Bytes(&type);
    // Wine's registry adds the terminating zero that the writer leaves out; Windows stores the
    // bytes as given.
    if (stored.size() >= 2 && stored.compare(stored.size() - 2, 2, std::string(2, '\0')) == 0)
        stored.resize(stored.size() - 2);
    // Compares raw bytes: the expected wide string is taken as its byte sequence, two bytes per
    // character on Windows.
    EXPECT_EQ(stored, std::string(reinterpret_cast<const char*>(expected.c_str()),
                                  expected.size() * sizeof(wchar_t)));
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
}

TEST(SystemInfo, DotNet20ServicePack) {
    // InstallQDRM under the framework key is saved here and restored when the test ends.
    SavedValue qdrm(HKEY_LOCAL_MACHINE, kFramework, L"InstallQDRM");
    std::wstring v2 = std::wstring(kNdp) + L"\\v2.0.50727";
    // Records whether the v2.0.50727 key existed beforehand. Writing SP can create the key, and
    // SavedValue restores only the value, not the key.
    HKEY existing = nullptr;
    const bool hadKey =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, v2.c_str(), 0, KEY_READ, &existing) == ERROR_SUCCESS;
    if (existing) RegCloseKey(existing);
    {
        // Scoped in its own block, so SP is restored or deleted before the key itself may be
        // removed below.
        SavedValue sp(HKEY_LOCAL_MACHINE, v2, L"SP");
        CSystemInfo info;
        qdrm.SetText(L"TRUE");
        // InstallQDRM equal to "TRUE" gives 1 even when service pack 99 is asked for, so it takes
        // precedence over the SP check.
        EXPECT_EQ(info.ISdonet20spIsInstall(99), 1);
        qdrm.SetText(L"true");  // exactly "TRUE" only
        // With InstallQDRM not matching, SP decides: with SP = 2, levels 1 and 2 give 1 and level
        // 3 gives 0.
        sp.SetNumber(2);
        EXPECT_EQ(info.ISdonet20spIsInstall(1), 1);
        EXPECT_EQ(info.ISdonet20spIsInstall(2), 1);
        EXPECT_EQ(info.ISdonet20spIsInstall(3), 0);
        sp.Delete();
        // Without an SP value the answer is 0, even for level 0.
        EXPECT_EQ(info.ISdonet20spIsInstall(0), 0);
    }
    // The key is removed only if this test created it; RegDeleteKeyW does not delete a key that
    // still has subkeys.
    if (!hadKey) RegDeleteKeyW(HKEY_LOCAL_MACHINE, v2.c_str());
}

}  // namespace
