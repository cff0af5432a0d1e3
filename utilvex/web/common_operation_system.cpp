// CCommonOperation's members that act on the system: folders, file times, clipboard, file choice,
// version resources, services, the browser and the process list.
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "files/file_copy.h"
#include "frame/encoding.h"
#include "frame/file_io.h"
#include "utilvex/common_operation.h"
#include "utilvex/process32_info.h"
#include "utilvex/registry.h"

namespace {

bool IsFolder(const CString& path) {
    const DWORD attributes = GetFileAttributesW(path);
    // True only for an existing folder; a missing path or a plain file gives false.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString WithBackslash(const CString& path) {
    // An empty path becomes "\\".
    if (!path.IsEmpty() && path[path.GetLength() - 1] == L'\\') return path;
    return path + L'\\';
}

bool CreationTime(const CString& path, SYSTEMTIME& local) {
    // Backup semantics lets folders open as well as files, and read-attributes access is enough
    // for GetFileTime.
    utilvex::ScopedHandle file(CreateFileW(path, FILE_READ_ATTRIBUTES,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid()) return false;
    FILETIME created = {}, localTime = {};
    // The creation time is converted from UTC to local file time, then to calendar fields.
    return GetFileTime(file.Get(), &created, nullptr, nullptr) &&
           FileTimeToLocalFileTime(&created, &localTime) && FileTimeToSystemTime(&localTime, &local);
}

}  // namespace

int CCommonOperation::DeleteDirectory(const CString& path) {
    if (path.IsEmpty() || !IsFolder(path)) return 0;
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    CString folder = path;
    // "rd" takes the folder without a trailing backslash inside the quotes.
    while (folder.GetLength() > 3 && folder[folder.GetLength() - 1] == L'\\')
        folder = folder.Left(folder.GetLength() - 1);
    // cmd.exe is run from the system folder, not looked up on PATH. /s /q removes the whole tree
    // without prompting.
    const CString command = CString(L"\"") + system + L"\\cmd.exe\" /C rd /s /q \"" + folder + L"\"";
    return CProcess32Info::CreateProcessAndWaitDone(command, 1) ? 1 : 0;
}

int CCommonOperation::CopyFolder(const CString& source, const CString& target,
                                 const std::vector<CString>& exclusions) {
    if (source.IsEmpty() || target.IsEmpty() || !IsFolder(source)) return 0;
    const CString from = WithBackslash(source), to = WithBackslash(target);
    // After both paths end in a backslash, a case-insensitive match, such as "C:\\a" and
    // "c:\\A\\", returns 1 without copying anything.
    if (from.CompareNoCase(to) == 0) return 1;
    // Only the last level of the target is created; a missing parent makes this fail with 0.
    if (!IsFolder(to) && !CreateDirectoryW(to, nullptr)) return 0;
    int result = 1;
    WIN32_FIND_DATAW data = {};
    HANDLE find = FindFirstFileW(from + L"*", &data);
    // If the source listing cannot start, the result is 1 with nothing copied.
    if (find == INVALID_HANDLE_VALUE) return result;
    do {
        if (wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0) continue;
        const CString path = from + data.cFileName;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A failed subfolder stops the whole copy at once. A failed file only sets the result
            // to 0 and the loop goes on.
            if (!CopyFolder(path, to + data.cFileName, exclusions)) {
                result = 0;
                break;
            }
            continue;
        }
        bool excluded = false;
        for (const CString& part : exclusions)
            excluded |= !part.IsEmpty() && path.Find(part.GetString()) >= 0;
        if (!excluded && !CopyFileOverReadOnly(path, to + data.cFileName)) result = 0;
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return result;
}

int CCommonOperation::CopyToClipboard(const CString& text) {
    if (!OpenClipboard(GetActiveWindow())) return 0;
    EmptyClipboard();
    // The text is converted to the ANSI code page and stored as CF_TEXT with its terminating zero.
    const std::string bytes = WideToBytes(text.GetString(), text.GetLength(), CP_ACP);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1)) {
        if (void* p = GlobalLock(memory)) {
            memcpy(p, bytes.c_str(), bytes.size() + 1);
            GlobalUnlock(memory);
            // Once SetClipboardData succeeds the clipboard owns the memory, so it is freed here
            // only when that call fails.
            if (!SetClipboardData(CF_TEXT, memory)) GlobalFree(memory);
        } else {
            GlobalFree(memory);
        }
    }
    CloseClipboard();
    return 1;
}

int CCommonOperation::GetFileCreateTime(const CString& path, SYSTEMTIME& time) {
    return !path.IsEmpty() && CreationTime(path, time) ? 1 : 0;
}

int CCommonOperation::GetFileCreateTime(const CString& path, __int64& seconds) {
    SYSTEMTIME local = {};
    if (path.IsEmpty() || !CreationTime(path, local)) return 0;
    // The local creation time is converted by SystemTimeToTimet.
    seconds = SystemTimeToTimet(local);
    return 1;
}

int CCommonOperation::OpenFiles(std::vector<CString>& paths, const CString& filter) {
    paths.clear();
    // Bars become zeros and two zeros are appended. Example: "Text|*.txt|All|*.*" becomes the pair
    // list the dialog expects, ending in a double zero.
    std::wstring filters = filter.GetString();
    for (auto& c : filters)
        if (c == L'|') c = L'\0';
    filters.append(2, L'\0');
    // Room for 1000 characters of names, plus one extra zero that the dialog is never told about.
    std::vector<wchar_t> names(1000 + 1, L'\0');
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = GetActiveWindow();
    dialog.lpstrFilter = filters.c_str();
    dialog.lpstrFile = names.data();
    dialog.nMaxFile = static_cast<DWORD>(names.size() - 1);
    dialog.Flags =
        OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (!GetOpenFileNameW(&dialog)) return 0;
    // One file: its full path. Several: the folder, then each name, all zero-separated.
    const std::wstring first = names.data();
    const wchar_t* next = names.data() + first.size() + 1;
    // Example: "C:\\d\0a.txt\0b.txt\0\0" gives "C:\\d\\a.txt" and "C:\\d\\b.txt", while
    // "C:\\d\\a.txt\0\0" gives that path alone.
    if (*next == 0) {
        paths.push_back(first.c_str());
    } else {
        const CString folder = WithBackslash(first.c_str());
        for (; *next; next += wcslen(next) + 1) paths.push_back(folder + next);
    }
    return paths.empty() ? 0 : 1;
}

CString CCommonOperation::GetFileVer(const CString& path) {
    DWORD ignored = 0;
    const DWORD size = path.IsEmpty() ? 0 : GetFileVersionInfoSizeW(path, &ignored);
    if (size == 0) return CString();
    std::vector<unsigned char> block(size);
    if (!GetFileVersionInfoW(path, 0, size, block.data())) return CString();
    struct Translation {
        WORD language, codePage;
    };
    Translation* translations = nullptr;
    UINT length = 0;
    // The translation table is read as pairs of 16-bit language and code page.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translations),
                        &length))
        return CString();
    CString version;
    // Every pair is tried, and the last one that has a ProductVersion wins. Example: language
    // 0x0409 with code page 0x04B0 queries "\\StringFileInfo\\040904b0\\ProductVersion".
    for (UINT i = 0; i < length / sizeof(Translation); ++i) {
        wchar_t query[64];
        swprintf(query, 64, L"\\StringFileInfo\\%04x%04x\\ProductVersion", translations[i].language,
                 translations[i].codePage);
        wchar_t* value = nullptr;
        UINT valueLength = 0;
        if (VerQueryValueW(block.data(), query, reinterpret_cast<void**>(&value), &valueLength) && value)
            version = CString(value,
                              valueLength > 0 && value[valueLength - 1] == 0 ? valueLength - 1 : valueLength);
    }
    return version;
}

int CCommonOperation::ChangeSvcStartType(const CString& serviceName, DWORD startType) {
    // Asks only for connect rights on the manager and change-config rights on the service.
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
    if (!manager) return 0;
    int result = 0;
    if (SC_HANDLE service = OpenServiceW(manager, serviceName, SERVICE_CHANGE_CONFIG)) {
        // SERVICE_NO_CHANGE and null arguments keep every setting except the start type.
        result = ChangeServiceConfigW(service, SERVICE_NO_CHANGE, startType, SERVICE_NO_CHANGE, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)
                     ? 1
                     : 0;
        CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
    return result;
}

HINSTANCE CCommonOperation::OpenUrl(const CString& address, int showCommand) {
    const HINSTANCE opened = ShellExecuteW(nullptr, L"open", address, nullptr, nullptr, showCommand);
    // A ShellExecuteW value above 32 means success.
    if (reinterpret_cast<INT_PTR>(opened) > 32) return opened;
    CString command;
    CRegedit::ReadSZ(HKEY_CLASSES_ROOT, L"http\\shell\\open\\command", L"", command);
    const int open = command.Find(L'"');
    const int close = open >= 0 ? command.Find(L'"', open + 1) : -1;
    // The program is the text between the first two quotes of the http handler's command. An
    // unquoted command gives an empty program and falls back to iexplore.exe.
    CString program = close > open ? command.Mid(open + 1, close - open - 1) : CString();
    CString lower = program;
    lower.MakeLower();
    if (program.IsEmpty() || GetFileAttributesW(program) == INVALID_FILE_ATTRIBUTES ||
        lower.Find(L"launchwinapp.exe") >= 0)
        return ShellExecuteW(nullptr, L"open", L"iexplore.exe", address, nullptr, showCommand);
    // The address replaces every "%1". The value returned on this path is still the first, failed
    // ShellExecuteW result.
    command.Replace(L"%1", address);
    CProcess32Info::CreateProcessAndNoWait(command, 1, nullptr);
    return opened;
}

int CCommonOperation::SetTopWindow(HWND window) {
    const DWORD foreground = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    const DWORD self = GetCurrentThreadId();
    // The input queues are attached only when the foreground thread is known and differs from
    // ours. This lets the calls below bring this window forward and set focus.
    const bool attached = foreground != 0 && foreground != self && AttachThreadInput(self, foreground, TRUE);
    const BOOL result = BringWindowToTop(window);
    SetFocus(window);
    // Detaches only what was attached above.
    if (attached) AttachThreadInput(self, foreground, FALSE);
    return result ? 1 : 0;
}

unsigned long CCommonOperation::GetProcessIDFromName(const CString& exeName) {
    std::vector<PROCESSENTRY32W> list;
    if (!CProcess32Info::GetList(list)) return 0;
    for (size_t i = 1; i < list.size(); ++i)
        if (exeName == list[i].szExeFile) return list[i].th32ProcessID;
    return 0xFFFFFFFF;
}
