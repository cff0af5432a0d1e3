// CSystemInfo::GetMachineCode: the code computed here again from the same WMI values (read with
// the system's WMI tool) and the first adapter's address, its registry form, and its sameness
// across calls and processes.
#include <gtest/gtest.h>
#include <iphlpapi.h>
#include <wincrypt.h>

#include "codecs/blowfish.h"
#include "sysinfo_test_support.h"
#include "utilvex/system_info.h"

namespace {

const wchar_t kStoreKey[] = L"SOFTWARE\\tavlo";
const wchar_t kStoreValue[] = L"USER_GUID";

std::wstring Md5UpperHex(const std::string& bytes) {
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    BYTE digest[16] = {};
    DWORD size = sizeof(digest);
    CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT);
    CryptCreateHash(provider, CALG_MD5, 0, 0, &hash);
    CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), 0);
    CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0);
    CryptDestroyHash(hash);
    CryptReleaseContext(provider, 0);
    return UpperHex(digest, sizeof(digest));
}

std::wstring FirstOrEmpty(const std::vector<std::wstring>& values) {
    return values.empty() ? std::wstring() : values[0];
}

// The machine code worked out by the test.
std::wstring ExpectedCode() {
    ULONG size = 0;
    GetAdaptersInfo(nullptr, &size);
    std::vector<BYTE> buffer(size ? size : 1);
    std::wstring mac;
    if (size && GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size) == NO_ERROR)
        mac = UpperHex(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data())->Address, 8);
    const std::wstring hardware = FirstOrEmpty(WmicValues(L"bios get SerialNumber")) +
                                  FirstOrEmpty(WmicValues(L"path Win32_PhysicalMedia get SerialNumber")) +
                                  FirstOrEmpty(WmicValues(L"nicconfig get SettingID"));
    const std::wstring digest = Md5UpperHex(ToCodePage(hardware, CP_ACP));
    return mac.size() <= 14 ? digest : mac + digest.substr(0, 16);
}

const BlowfishCipher& StoreCipher() {
    static const BlowfishCipher cipher("mirel734_quft", 13);
    return cipher;
}

std::wstring StoredForm() {
    wchar_t value[1024] = {};
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, kStoreKey, kStoreValue, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return std::wstring();
    return value;
}

void SetStoredForm(const std::string& hex) {
    std::wstring text = FromCodePage(hex, CP_ACP);
    RegSetKeyValueW(HKEY_CURRENT_USER, kStoreKey, kStoreValue, REG_SZ, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// The code as a new process computes it (the code is cached per process).
std::wstring CodeFromNewProcess() {
    return RunAndReadOutput(L"\"" + TestExeDirectory() + L"sysinfo_caller.exe\" machinecode");
}

std::wstring StatisticsLog() {
    return FromCodePage(ReadFileBytes(TestExeDirectory() + L"WebStatistics.log"), CP_ACP);
}

TEST(MachineCode, ComputedFromAddressAndHardwareAndStoredEnciphered) {
    const std::wstring expected = ExpectedCode();
    ASSERT_GE(expected.size(), 32u);
    ASSERT_EQ(expected.find(L"0000000000000000"), std::wstring::npos) << "this machine's code is not stored";
    const std::string enciphered = StoreCipher().EncryptToHex(ToCodePage(expected, CP_ACP));

    // No stored form: the code is computed and stored.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kStoreKey, kStoreValue);
    EXPECT_EQ(CodeFromNewProcess(), expected);
    EXPECT_EQ(StoredForm(), FromCodePage(enciphered, CP_ACP));

    // Same value in this process, again, and in another process.
    EXPECT_EQ(std::wstring(CSystemInfo::GetMachineCode().GetString()), expected);
    EXPECT_EQ(std::wstring(CSystemInfo::GetMachineCode().GetString()), expected);
    EXPECT_EQ(CodeFromNewProcess(), expected);
}

TEST(MachineCode, StoredCodeWinsOverTheHardware) {
    SetStoredForm(StoreCipher().EncryptToHex(std::string("ABCDEF0123456789")));
    EXPECT_EQ(CodeFromNewProcess(), L"ABCDEF0123456789");
    EXPECT_EQ(std::wstring(CSystemInfo::GetMachineCode().GetString()), L"ABCDEF0123456789");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kStoreKey, kStoreValue);
}

TEST(MachineCode, UnreadableStoredFormIsReplacedAndReported) {
    const std::wstring expected = ExpectedCode();
    const std::wstring enciphered =
        FromCodePage(StoreCipher().EncryptToHex(ToCodePage(expected, CP_ACP)), CP_ACP);
    const std::wstring statisticsLine = L"\"" + TestExeDirectory() + L"WebStatistics.exe\" 14 390\r\n";
    // Deciphers to text that is not hexadecimal; is not hexadecimal itself; deciphers to nothing.
    const std::string unreadable[] = {
        StoreCipher().EncryptToHex(std::string("not a code!")),
        "XYZ-not-hex",
        StoreCipher().EncryptToHex(std::string(8, '\0')),
    };
    for (const std::string& stored : unreadable) {
        SCOPED_TRACE(stored);
        const size_t before = StatisticsLog().size();
        SetStoredForm(stored);
        EXPECT_EQ(CodeFromNewProcess(), expected);
        EXPECT_EQ(StoredForm(), enciphered);
        // The statistics program is started without waiting: wait for its line.
        EXPECT_TRUE(WaitFor([&] { return StatisticsLog().size() >= before + statisticsLine.size(); }, 20000));
        EXPECT_EQ(StatisticsLog().substr(before), statisticsLine);
    }
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kStoreKey, kStoreValue);
}

}  // namespace
