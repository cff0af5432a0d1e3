// Helper process of the settings sharing tests.
//   settings_writer.exe write PATH ID COUNT   COUNT times: under the file's mutex, read the file,
//                                            add 1 to "count" and to "p<ID>", write it back
//   settings_writer.exe read PATH             reads PATH once (for the log records)
// Exit code 0 on success.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "utilvex/setting_file.h"

namespace {

int AddOne(CSettingFile& file, const CString& key) {
    const int value = _wtoi(file.Get(key, L"0").GetString()) + 1;
    file.Set(key, CString(std::to_wstring(value)));
    return value;
}

int WriteLoop(const CString& path, const CString& id, int count) {
    const CString name = SettingFileMutexName(path);
    for (int i = 0; i < count; ++i) {
        HANDLE mutex = CreateMutexW(nullptr, FALSE, name.GetString());
        if (!mutex) return 2;
        const DWORD wait = WaitForSingleObject(mutex, 60000);
        if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) return 3;
        {
            CSettingFile file(path, CSettingFile::ModeReadWrite, CSettingFile::TextUtf8, L"=", L"\r\n");
            AddOne(file, L"count");
            AddOne(file, L"p" + id);
            file.Set(L"last", id);
        }  // written back here, still under the mutex
        ReleaseMutex(mutex);
        CloseHandle(mutex);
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
