// Helper process of the settings sharing tests.
//   settings_writer.exe write PATH ID COUNT   COUNT times replaces the whole file with a version of
//                                            its own, relying on the class alone for the file's
//                                            mutex: even rounds through a CSettingFile in write
//                                            mode (written when it goes), odd rounds through
//                                            CSettingFile::WriteFile
//   settings_writer.exe read PATH             reads PATH once (for the log records)
// Exit code 0 on success.
// A version: "count=400", "round=<n>", "writer=<ID>" and the records r000..r399, each
// "<ID>:<n>:" followed by padding, every record ending in CR LF.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "utilvex/setting_file.h"

namespace {

constexpr int kRecords = 400;

std::wstring RecordKey(int i) {
    wchar_t key[8];
    swprintf(key, 8, L"r%03d", i);
    return key;
}

std::wstring RecordValue(const std::wstring& id, int round) {
    return id + L":" + std::to_wstring(round) + L":" + std::wstring(24, L'x');
}

int WriteLoop(const CString& path, const CString& id, int count) {
    const std::wstring writer = id.GetString();
    for (int round = 0; round < count; ++round) {
        if (round % 2 == 0) {
            CSettingFile file(path, CSettingFile::ModeWrite, CSettingFile::TextUtf8, L"=", L"\r\n");
            for (int i = 0; i < kRecords; ++i)
                file.Set(RecordKey(i).c_str(), RecordValue(writer, round).c_str());
            file.Set(L"count", CString(std::to_wstring(kRecords)));
            file.Set(L"round", CString(std::to_wstring(round)));
            file.Set(L"writer", id);
        } else {
            // The same text as the object writes: keys in order ("count" < "r..." < "round" < "writer").
            std::wstring text = L"count=" + std::to_wstring(kRecords) + L"\r\n";
            for (int i = 0; i < kRecords; ++i)
                text += RecordKey(i) + L"=" + RecordValue(writer, round) + L"\r\n";
            text += L"round=" + std::to_wstring(round) + L"\r\nwriter=" + writer + L"\r\n";
            if (!CSettingFile::WriteFile(path, CString(text.c_str()), CSettingFile::TextUtf8)) return 4;
        }
    }
    return 0;
}

}  // namespace

// Wide arguments through the system (a wide entry point needs a compiler-specific switch).
int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv) return 8;
    if (argc == 5 && wcscmp(argv[1], L"write") == 0) return WriteLoop(argv[2], argv[3], _wtoi(argv[4]));
    if (argc == 3 && wcscmp(argv[1], L"read") == 0) {
        CString text;
        return CSettingFile::ReadFile(argv[2], text, CSettingFile::TextAnsi) ? 0 : 1;
    }
    return 9;
}
