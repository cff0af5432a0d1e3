// The small free functions of the helper box: command-line markers, the OEM marker file, skin
// colours and message boxes from string resources.
#include <windows.h>

#include <string>

#include "utilvex/common_functions.h"

namespace {

// A case-sensitive substring search over the whole command line, program path included. An empty
// text always matches, because wcsstr with an empty needle returns the line itself.
bool CommandLineContains(const CString& text) {
    const wchar_t* line = GetCommandLineW();
    return line && wcsstr(line, text.GetString()) != nullptr;
}

}  // namespace

// Same test as CheckIsRunForShortcut: 1 when the text occurs anywhere in the command line.
int CheckPelkoIsAutoRun(const CString& text) {
    return CommandLineContains(text) ? 1 : 0;
}

int CheckIsRunForShortcut(const CString& text) {
    return CommandLineContains(text) ? 1 : 0;
}

// Reads the number between the marker and the next "|". Example: command line "app.exe /tool:42|x"
// with marker "/tool:" gives 42.
int GetToolIDForShortcutCommandline(const CString& marker) {
    const std::wstring line = GetCommandLineW() ? GetCommandLineW() : L"";
    // Needed because an empty marker would match at position 0 of any line.
    if (marker.IsEmpty()) return 0;
    const size_t at = line.find(marker.GetString());
    if (at == std::wstring::npos) return 0;
    const size_t start = at + marker.GetLength();
    const size_t bar = line.find(L'|', start);
    // No bar, or a bar right after the marker, gives 0. Text that is not a number also ends as 0
    // through _wtoi.
    if (bar == std::wstring::npos || bar == start) return 0;
    return _wtoi(line.substr(start, bar - start).c_str());
}

int CheckIsOemVersion(const CString& path) {
    // GetFileAttributesW succeeds for both files and folders, so any existing path counts.
    return !path.IsEmpty() && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

DWORD GetSkinColorFromConfigFile(const CString& settingsFile, const CString& section, const CString& key,
                                 DWORD defaultColour) {
    wchar_t value[520] = {};
    // A missing section, key or file leaves the value empty, and the parser below returns the
    // default.
    GetPrivateProfileStringW(section, key, L"", value, 520, settingsFile);
    // Exactly three decimal numbers separated by commas (blanks around them allowed).
    DWORD parts[3] = {};
    int count = 0;
    const wchar_t* at = value;
    for (;;) {
        while (*at == L' ' || *at == L'\t') ++at;
        // Rejects a part that does not start with a digit, and a fourth number once three are
        // stored.
        if (*at < L'0' || *at > L'9' || count == 3) return defaultColour;
        DWORD number = 0;
        while (*at >= L'0' && *at <= L'9') {
            number = number * 10 + (*at - L'0');
            // Checked after every digit, so the number never grows past 2559 before rejection and
            // cannot overflow.
            if (number > 255) return defaultColour;
            ++at;
        }
        parts[count++] = number;
        while (*at == L' ' || *at == L'\t') ++at;
        if (*at == 0) break;
        if (*at != L',') return defaultColour;
        ++at;
    }
    if (count != 3) return defaultColour;
    // Red goes in the low byte, the same layout as the RGB macro. Example: "255, 128,0" gives 255
    // + 128*256 = 33023. "1,2" or "1,2,3,4" gives the default.
    return parts[0] + parts[1] * 256 + parts[2] * 65536;
}

int DoMessageBox(HWND owner, UINT stringId, UINT type) {
    // The string table of the host program (the caller's resources, not this library's).
    const wchar_t* resource = nullptr;
    // With a length of 0, LoadStringW stores a pointer to the read-only resource text and returns
    // its length. That text is not zero-terminated, hence the copy by length.
    const int length =
        LoadStringW(GetModuleHandleW(nullptr), stringId, reinterpret_cast<LPWSTR>(&resource), 0);
    const std::wstring text = length > 0 && resource ? std::wstring(resource, length) : std::wstring();
    // Example: "Title|Body" gives the caption "Title" and the message "Body". Without a bar, the
    // whole text is the caption and the message is empty.
    const size_t bar = text.find(L'|');
    const std::wstring caption = text.substr(0, bar);
    const std::wstring message = bar == std::wstring::npos ? std::wstring() : text.substr(bar + 1);
    // Returns MessageBoxW's result: the pressed button's id, or 0 on failure.
    return MessageBoxW(owner, message.c_str(), caption.c_str(), type);
}
