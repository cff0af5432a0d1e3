/*
 * Saves PNG bytes received for an order as picture files, and opens the folder that holds them.
 * Both save functions first check the PNG signature and build a file name. They then hand off to
 * WriteWhole, which writes a sibling ".part" file and renames it over the target. Screenshots go
 * into a subfolder of the user's Pictures folder, or of the temporary-folder subfolder when
 * Pictures cannot be found. Previews always go into the temporary-folder subfolder, under one of
 * two alternating names.
 */
#include "picture_files.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <cwchar>

namespace media {

namespace {

bool IsPng(const std::string& bytes) {
    static const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    // The buffer must be longer than the 8 signature bytes, so a buffer holding only the signature
    // is rejected too.
    return bytes.size() > 8 && bytes.compare(0, 8, signature, 8) == 0;
}

bool WriteWhole(const std::wstring& path, const std::string& bytes) {
    // Written beside the target and renamed, so a reader never sees half a picture.
    const std::wstring partial = path + L".part";
    FILE* f = _wfopen(partial.c_str(), L"wb");
    if (!f) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs even when fwrite fell short, so the handle is always closed; a failing close
    // also counts as a failed write.
    ok = fclose(f) == 0 && ok;
    if (ok) ok = MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    if (!ok) DeleteFileW(partial.c_str());
    return ok;
}

std::wstring PreviewFolder() {
    wchar_t temp[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH, temp);
    // GetTempPathW returns 0 on failure, and the current directory is used instead.
    std::wstring folder = n ? std::wstring(temp, n) : std::wstring(L".\\");
    folder += L"KVMediaView\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

}  // namespace

std::wstring ScreenshotFolder() {
    wchar_t pictures[MAX_PATH] = {};
    std::wstring folder;
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                                   pictures)))
        folder = pictures;
    else
        folder = PreviewFolder();
    if (!folder.empty() && folder.back() != L'\\') folder += L'\\';
    folder += L"CloudPhoneShots\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

std::wstring SaveScreenshot(const std::string& png, long long orderId) {
    if (!IsPng(png)) return std::wstring();
    // The counter is shared across calls and threads, and only its value modulo 1000 reaches the
    // name. Example: order 42 on call 1003 gives 42_YYYYMMDD_hhmmss_mmm_3.png.
    static std::atomic<unsigned> counter{0};
    SYSTEMTIME t;
    GetLocalTime(&t);
    wchar_t name[96];
    swprintf(name, 96, L"%lld_%04d%02d%02d_%02d%02d%02d_%03d_%u.png", orderId, t.wYear, t.wMonth, t.wDay,
             t.wHour, t.wMinute, t.wSecond, t.wMilliseconds, counter++ % 1000);
    const std::wstring path = ScreenshotFolder() + name;
    return WriteWhole(path, png) ? path : std::wstring();
}

std::wstring SavePreview(const std::string& png, long long orderId) {
    if (!IsPng(png)) return std::wstring();
    static std::atomic<unsigned> turn{0};
    wchar_t name[64];
    // Counter values 0, 1, 2 give preview_42_0.png, preview_42_1.png, preview_42_0.png for order
    // 42. The counter is shared by all orders, not kept per order.
    swprintf(name, 64, L"preview_%lld_%u.png", orderId, turn++ % 2);
    const std::wstring path = PreviewFolder() + name;
    return WriteWhole(path, png) ? path : std::wstring();
}

void OpenScreenshotFolder() {
    const std::wstring folder = ScreenshotFolder();
    wchar_t quiet[8] = {};
    // Only the exact value "1" suppresses the window. The folder is created by ScreenshotFolder
    // above even when no window is shown.
    if (GetEnvironmentVariableW(L"KVMEDIA_NO_FOLDER_WINDOW", quiet, 8) && wcscmp(quiet, L"1") == 0) return;
    ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace media
