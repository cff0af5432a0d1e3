// CFileOperation: folder operations through the shell, and plain file-system questions.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>

#include "utilvex/file_operation.h"

namespace {

// The path without one trailing backslash (or else slash), double-zero-terminated for the shell.
std::wstring ShellPath(const CString& path) {
    // The shell's list ends at an empty string, so the pushed zero and the string's own terminator
    // end this one-item list.
    std::wstring text = path.GetString();
    if (!text.empty() && (text.back() == L'\\' || text.back() == L'/')) text.pop_back();
    text.push_back(L'\0');
    return text;
}

// Returns 1 only when the shell call succeeded and no operation was aborted. An empty source, or
// an empty target when one is given, returns 0 without calling the shell.
int RunShellOperation(UINT operation, const CString& source, const CString* target, FILEOP_FLAGS flags) {
    if (source.IsEmpty() || (target && target->IsEmpty())) return 0;
    const std::wstring from = ShellPath(source);
    const std::wstring to = target ? ShellPath(*target) : std::wstring();
    SHFILEOPSTRUCTW op = {};
    op.wFunc = operation;
    op.pFrom = from.c_str();
    // A delete passes no target.
    op.pTo = target ? to.c_str() : nullptr;
    // A library must never stop its caller with a box, error boxes included.
    op.fFlags = flags | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    return SHFileOperationW(&op) == 0 && !op.fAnyOperationsAborted ? 1 : 0;
}

}  // namespace

int CFileOperation::DeleteFolder(const CString& folder) {
    return RunShellOperation(FO_DELETE, folder, nullptr, 0);
}

int CFileOperation::CopyFolder(const CString& source, const CString& target) {
    // FOF_NOCONFIRMMKDIR lets the shell create missing target folders without asking.
    return RunShellOperation(FO_COPY, source, &target, FOF_NOCONFIRMMKDIR);
}

int CFileOperation::MoveFolder(const CString& source, const CString& target) {
    return RunShellOperation(FO_MOVE, source, &target, FOF_NOCONFIRMMKDIR);
}

int CFileOperation::OpenFolder(const CString& folder) {
    const std::wstring path = ShellPath(folder);
    if (GetFileAttributesW(path.c_str()) != FILE_ATTRIBUTE_DIRECTORY) return 0;
    ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return 1;
}

int CFileOperation::CheckFolderIsExist(const CString& path) {
    // Any existing path counts, a file as well as a folder.
    return !path.IsEmpty() && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int CFileOperation::GetFileSize(const CString& path, unsigned __int64& size) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (path.IsEmpty() || !GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return 0;
    // Joins the two 32-bit halves; a high part of 1 and a low part of 0 give 4294967296 bytes.
    size = (static_cast<unsigned __int64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return 1;
}

CString CFileOperation::OpenFileDialog() {
    // COM is initialised for the folder browser and uninitialised only when this call succeeded.
    // That includes S_FALSE on an already initialised thread, so the calls stay balanced.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    BROWSEINFOW info = {};
    info.lpszTitle = L"请选择一个文件夹：";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
    CString chosen;
    // Cancelling returns an empty text, as does a choice that has no file-system path.
    if (PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info)) {
        wchar_t path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(item, path)) chosen = path;
        CoTaskMemFree(item);
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return chosen;
}
