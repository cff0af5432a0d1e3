// The child program of the process tests: it does one thing its command line asks and ends (or
// waits to be ended).
//   exit N            ends with exit code N
//   sleep             never ends
//   write N           writes N lines "line %09d\n" (14 bytes each) to its standard output
//   writefile PATH N  the same lines into the file PATH (the benchmark's point of comparison)
//   args              prints its arguments, one a line, as UTF-8 with a byte-order mark
//   window TITLE      shows a top-level window titled TITLE (UTF-8 argument) and waits
//   hiddenwindow TITLE  the same window, never shown
//   loaddll NAME      loads the library NAME from its own folder and waits
//   hold N            holds N megabytes of memory (pages touched) and waits
//   startup           prints the start-up flags and window show value it was given
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                nullptr);
    std::string out(n, '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr,
                            nullptr);
    return out;
}

void WriteAll(HANDLE out, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        if (!WriteFile(out, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &wrote, nullptr))
            return;
        done += wrote;
    }
}

void WriteLines(HANDLE out, long long count) {
    std::string block;
    char line[32];
    for (long long i = 0; i < count; ++i) {
        snprintf(line, sizeof(line), "line %09lld\n", i);
        block += line;
        if (block.size() >= 256 * 1024) {
            WriteAll(out, block);
            block.clear();
        }
    }
    WriteAll(out, block);
}

void ShowWindowAndWait(const std::wstring& title, bool visible) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SysinfoChildWindow";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, title.c_str(), WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    if (visible) ShowWindow(window, SW_SHOWNORMAL);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
}

}  // namespace

int wmain() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::wstring mode = argc > 1 ? argv[1] : L"";
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (mode == L"exit" && argc > 2) return _wtoi(argv[2]);
    if (mode == L"sleep") {
        Sleep(INFINITE);
    } else if (mode == L"write" && argc > 2) {
        WriteLines(out, _wtoi64(argv[2]));
    } else if (mode == L"writefile" && argc > 3) {
        HANDLE file =
            CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return 2;
        WriteLines(file, _wtoi64(argv[3]));
        CloseHandle(file);
    } else if (mode == L"args") {
        std::string text = "\xEF\xBB\xBF";
        for (int i = 2; i < argc; ++i) text += Utf8(argv[i]) + "\n";
        WriteAll(out, text);
    } else if ((mode == L"window" || mode == L"hiddenwindow") && argc > 2) {
        ShowWindowAndWait(argv[2], mode == L"window");
    } else if (mode == L"loaddll" && argc > 2) {
        wchar_t path[MAX_PATH * 2];
        DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
        std::wstring folder(path, n);
        folder = folder.substr(0, folder.rfind(L'\\') + 1);
        if (!LoadLibraryW((folder + argv[2]).c_str())) return 3;
        Sleep(INFINITE);
    } else if (mode == L"startup") {
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        GetStartupInfoW(&startup);
        char text[64];
        snprintf(text, sizeof(text), "usestd=%d show=%u\n", (startup.dwFlags & STARTF_USESTDHANDLES) ? 1 : 0,
                 static_cast<unsigned>(startup.wShowWindow));
        WriteAll(out, text);
    } else if (mode == L"hold" && argc > 2) {
        size_t bytes = static_cast<size_t>(_wtoi(argv[2])) << 20;
        std::vector<char> block(bytes, 1);
        Sleep(INFINITE);
    } else {
        return 100;
    }
    return 0;
}
