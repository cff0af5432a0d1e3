// A second program that calls utilvex.dll, for what is per process (the machine code's cache,
// the system version a program is told): prints the answer as UTF-8 with a byte-order mark.
//   machinecode   GetMachineCode
//   os            GetOSInfo, then IsSupportOSWithRH, IsSupportOSWithBS, IsSupportOSWithGM, one a line
//   run COMMAND   CProcess32Info::CreateProcessAndWaitDone(COMMAND), prints its result (the
//                 library's records then go to the Log folder beside this program's copy)
#include <windows.h>

#include <cstdio>
#include <string>

#include "utilvex/process32_info.h"
#include "utilvex/system_info.h"

namespace {

void Print(const CString& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), nullptr, 0, nullptr, nullptr);
    std::string bytes(n, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.GetString(), text.GetLength(), &bytes[0], n, nullptr, nullptr);
    bytes = "\xEF\xBB\xBF" + bytes;
    DWORD wrote = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()), &wrote,
              nullptr);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring mode = argc > 1 ? argv[1] : L"";
    if (mode == L"machinecode") {
        Print(CSystemInfo::GetMachineCode());
    } else if (mode == L"os") {
        CSystemInfo info;
        CString text;
        text.Format(L"%s\n%d\n%d\n%d\n", CSystemInfo::GetOSInfo().GetString(),
                    CSystemInfo::IsSupportOSWithRH(), CSystemInfo::IsSupportOSWithBS(),
                    info.IsSupportOSWithGM());
        Print(text);
    } else if (mode == L"run" && argc > 2) {
        CString text;
        text.Format(L"%d", CProcess32Info::CreateProcessAndWaitDone(argv[2], 1));
        Print(text);
    } else {
        return 100;
    }
    return 0;
}
