// CSystemInfo::GetMachineCode: a code for this machine from its first network address and its
// hardware serial numbers, kept in the registry (enciphered) so that it survives hardware changes.
#include <windows.h>
// After windows.h, which it needs.
#include <iphlpapi.h>

#include <mutex>
#include <string>
#include <vector>

#include "codecs/blowfish.h"
#include "codecs/file_digest.h"
#include "frame/log_printf_ex.h"
#include "utilvex/common_operation.h"
#include "utilvex/process32_info.h"
#include "utilvex/registry.h"
#include "utilvex/system_info.h"
#include "utilvex/wmi_info.h"

namespace {

const wchar_t kStoreKey[] = L"SOFTWARE\\tavlo";
const wchar_t kStoreValue[] = L"USER_GUID";
const char kStoreCipherKey[] = "mirel734_quft";

std::once_flag codeOnce;
CString machineCode;

// The first adapter's 8 address bytes as 16 upper-case hexadecimal digits; empty without a list.
CString MacPart() {
    ULONG size = 0;
    if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW || size == 0) return CString();
    std::vector<BYTE> buffer(size);
    auto* adapters = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    if (GetAdaptersInfo(adapters, &size) != NO_ERROR) return CString();
    CString text;
    for (int i = 0; i < MAX_ADAPTER_ADDRESS_LENGTH; ++i)
        text.AppendFormat(L"%02X", static_cast<unsigned>(adapters->Address[i]));
    return text;
}

CString HardwarePart() {
    CString bios, media, setting;
    {
        CWMIInfo wmi;
        wmi.GetSingleItemInfo(L"Win32_BIOS", L"SerialNumber", bios);
        wmi.GetSingleItemInfo(L"Win32_PhysicalMedia", L"SerialNumber", media);
        wmi.GetSingleItemInfo(L"Win32_NetworkAdapterConfiguration", L"SettingID", setting);
    }
    CString digest = MD5String(bios + media + setting);
    return digest.MakeUpper();
}

CString ComputeMachineCode() {
    // WMI needs COM on this thread; the object initialises it and undoes only its own part.
    const CString mac = MacPart();
    const CString hardware = HardwarePart();
    if (mac.GetLength() <= 14) return hardware;
    return mac + hardware.Left(16);
}

bool IsHexText(const std::string& text) {
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

CString CSystemInfo::GetMachineCode() {
    std::call_once(codeOnce, [] { machineCode = ComputeMachineCode(); });
    const CString code = machineCode;
    if (code.Find(L"0000000000000000") >= 0) return code;

    const BlowfishCipher cipher(kStoreCipherKey, sizeof(kStoreCipherKey) - 1);
    CString stored;
    CRegedit::ReadSZ(HKEY_CURRENT_USER, kStoreKey, kStoreValue, stored);
    if (!stored.IsEmpty()) {
        bool wellFormed = true;
        const std::string plain = cipher.DecryptFromHex(CStringA(stored).GetString(), &wellFormed);
        // A stored code made of hexadecimal digits is this machine's code from now on. A stored
        // form that is not hexadecimal, or that deciphers to nothing, is as unreadable as any
        // other text: an empty machine code would identify nobody.
        if (wellFormed && !plain.empty() && IsHexText(plain)) return CString(plain.c_str());
    }

    const CStringA plain(code);
    const CString fresh(
        cipher.EncryptToHex(plain.GetString(), static_cast<size_t>(plain.GetLength())).c_str());
    CRegedit::WriteSZ(HKEY_CURRENT_USER, kStoreKey, kStoreValue, fresh);
    if (stored.IsEmpty()) {
        CLogPrintfEx(__FILE__, L"Check.log", __LINE__)(L"MAC>GUID Empty ReWrite  [%s]", fresh.GetString());
    } else {
        CLogPrintfEx(__FILE__, L"Check.log", __LINE__)(L"MAC>GUID bIsDigit ReWrite  [%s]", fresh.GetString());
        CString statistics;
        statistics.Format(L"\"%sWebStatistics.exe\" %d %d",
                          CCommonOperation::GetExeFileDirectory().GetString(), 14, 390);
        CProcess32Info::CreateProcessAndNoWait(statistics.GetString(), 1, nullptr);
    }
    return code;
}
