// The other process of the shared-memory tests, through utilvex.dll:
//   mapping_peer write NAME SIZE HEX      writes the text (UTF-8 as hexadecimal digits, "-" for
//                                         none) with WriteData, sets the event NAME-written and
//                                         keeps its CFileMapping until the event NAME-release
//                                         (30 s at most); exit code: WriteData's result
//   mapping_peer read NAME OUTFILE        ReadData; the text as UTF-16 into OUTFILE; exit code:
//                                         ReadData's result
//   mapping_peer churn NAME COUNT         writes 2047 'a' and 1000 'b' by turns, COUNT times
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "utilvex/file_operation.h"

namespace {

std::wstring FromHex(const std::wstring& hex) {
    std::string bytes;
    if (hex != L"-")
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    if (bytes.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
    return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4) return 100;
    const std::wstring mode = argv[1];
    const CString name = argv[2];
    CFileMapping mapping;
    if (mode == L"write" && argc >= 5) {
        const int result =
            mapping.WriteData(name, FromHex(argv[4]).c_str(), static_cast<unsigned>(_wtoi(argv[3])));
        const std::wstring base = std::wstring(argv[2]) + L"-";
        HANDLE written = CreateEventW(nullptr, TRUE, FALSE, (base + L"written").c_str());
        HANDLE release = CreateEventW(nullptr, TRUE, FALSE, (base + L"release").c_str());
        SetEvent(written);
        WaitForSingleObject(release, 30000);
        CloseHandle(written);
        CloseHandle(release);
        return result;
    }
    if (mode == L"read") {
        CString text;
        const int result = mapping.ReadData(name, text);
        FILE* file = _wfopen(argv[3], L"wb");
        if (!file) return 101;
        fwrite(text.GetString(), sizeof(wchar_t), text.GetLength(), file);
        fclose(file);
        return result;
    }
    if (mode == L"churn") {
        const CString a(L'a', 2047), b(L'b', 1000);
        const int count = _wtoi(argv[3]);
        for (int i = 0; i < count; ++i)
            if (!mapping.WriteData(name, i % 2 ? b : a, 4096)) return 102;
        return 1;
    }
    return 100;
}
