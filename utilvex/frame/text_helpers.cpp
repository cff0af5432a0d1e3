// Free path, splitting, random and time helpers.
#include "utilvex/text_helpers.h"

#include <oleauto.h>

#include <cstdlib>
#include <ctime>

#include "frame/module_path.h"
#include "utilvex/common_operation.h"

CString GetExeFileDirectory() {
    // A program built on the Windows class library would report its current module here. No
    // such framework is used, so the current module is the host executable's: the same folder
    // as the member form, but asked anew on every call.
    return ModuleDirectory(GetModuleHandleW(nullptr));
}

CString GetFileDir(const CString& path) {
    return CCommonOperation::GetFileDir(path);
}

void SplitString(const CString& text, std::vector<CString>& pieces, wchar_t separator) {
    if (text.IsEmpty()) return;
    CCommonOperation::SplitString(text, pieces, separator);
}

void SplitString(const CString& text, std::vector<int>& numbers, wchar_t separator) {
    if (text.IsEmpty()) return;
    CCommonOperation::SplitString(text, numbers, CString(separator));
}

CString GenerateRandomNumber(int count) {
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    srand(static_cast<unsigned int>(time(nullptr)));
    CString text;
    for (int i = 0; i < count; ++i) text += kDigits[rand() % 16];
    return text;
}

__int64 GetTimeFromString(const CString& text) {
    if (text.IsEmpty()) return 0;
    DATE date = 0;
    // Some SDKs declare the text parameter non-const; it is only read.
    if (FAILED(VarDateFromStr(const_cast<wchar_t*>(text.GetString()), LOCALE_USER_DEFAULT, 0, &date)))
        return 0;
    SYSTEMTIME fields = {};
    if (!VariantTimeToSystemTime(date, &fields) || fields.wYear < 1900) return 0;
    __int64 seconds = CCommonOperation::SystemTimeToTimet(fields);
    return seconds > 0 ? seconds : 0;
}

int ChangeModifiers(WORD modifiers) {
    // Hot-key control: shift 1, control 2, alt 4, extended 8.
    // Hot-key registration: alt 1, control 2, shift 4.
    int result = modifiers & 2;
    if (modifiers & 1) result |= 4;
    if (modifiers & 4) result |= 1;
    return result;
}
