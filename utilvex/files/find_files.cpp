// Folder and file search, and the plain tree copy.
#include <windows.h>

#include <string>

#include "files/file_copy.h"
#include "utilvex/file_operation.h"

namespace {

// True only for the three-character form such as "C:\"; "C:" and "C:\a" are not roots.
bool IsDriveRoot(const CString& path) {
    return path.GetLength() == 3 && path[1] == L':' && path[2] == L'\\';
}

// Adds one backslash only when it is missing, so "C:\x" and "C:\x\" both give "C:\x\".
CString WithBackslash(const CString& folder) {
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == L'\\') return folder;
    return folder + L'\\';
}

// Calls `visit(data)` for every entry of `folder` (a path ending with a backslash) except "."
// and "..".
template <typename Visit>
void ForEachEntry(const CString& folder, Visit visit) {
    WIN32_FIND_DATAW data = {};
    // If the folder cannot be listed, for example because it is missing or access is denied, visit
    // is never called.
    HANDLE find = FindFirstFileW(folder + L"*", &data);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (wcscmp(data.cFileName, L".") == 0 || wcscmp(data.cFileName, L"..") == 0) continue;
        visit(data);
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

bool IsFolder(const WIN32_FIND_DATAW& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool ExtensionAccepted(const wchar_t* name, const std::wstring& extension) {
    if (extension.empty()) return true;
    std::wstring lower = name;
    // The name is lowered here and FindInAll lowers the extension, so the match ignores case. An
    // empty extension accepts every name.
    if (!lower.empty()) CharLowerBuffW(&lower[0], static_cast<DWORD>(lower.size()));
    const size_t at = lower.find(extension);
    return at != std::wstring::npos && at + extension.size() == lower.size();
}

bool MakeFolderTree(const CString& folder) {
    const std::wstring path = folder.GetString();
    // Creates each parent from left to right and ignores errors for parts that already exist. The
    // search starts at index 1, so a leading backslash is not taken as a parent. Success is judged
    // only by whether the full path is a folder afterwards.
    for (size_t at = path.find(L'\\', 1); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryW(path.c_str(), nullptr);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// Returns 1 for a drive root or for any path that already ends in a backslash, so FindDirs does
// not add a second one.
int CFindDirectory::IsRoot(const CString& path) {
    return IsDriveRoot(path) || (!path.IsEmpty() && path[path.GetLength() - 1] == L'\\') ? 1 : 0;
}

std::vector<CString> CFindDirectory::FindDirs(const CString& folder) {
    std::vector<CString> found;
    if (folder.IsEmpty()) return found;
    const CString base = IsRoot(folder) ? folder : folder + L'\\';
    ForEachEntry(base, [&](const WIN32_FIND_DATAW& data) {
        // Folders whose names begin with a dot are skipped. Results end with a backslash, so they
        // can be passed straight back in.
        if (IsFolder(data) && data.cFileName[0] != L'.') found.push_back(base + data.cFileName + L'\\');
    });
    return found;
}

// Appends a folder's direct children together, then each child's whole subtree in turn.
void FindDirectoryAll(const CString& folder, std::vector<CString>& folders) {
    const std::vector<CString> children = CFindDirectory::FindDirs(folder);
    folders.insert(folders.end(), children.begin(), children.end());
    for (const CString& child : children) FindDirectoryAll(child, folders);
}

// Unlike FindDirs, this walk does not skip dot-named entries.
void GetDirectoryAllFilePath(const CString& folder, std::vector<CString>& files) {
    if (folder.IsEmpty()) return;
    const CString base = WithBackslash(folder);
    ForEachEntry(base, [&](const WIN32_FIND_DATAW& data) {
        if (IsFolder(data))
            GetDirectoryAllFilePath(base + data.cFileName, files);
        else
            files.push_back(base + data.cFileName);
    });
}

// Returns 1 only if every file and subfolder was copied. A failure does not stop the walk: the
// remaining entries are still copied and the result becomes 0.
int CopyDirectoryFiles(const CString& source, const CString& target) {
    if (source.IsEmpty() || target.IsEmpty()) return 0;
    const CString from = WithBackslash(source), to = WithBackslash(target);
    if (!MakeFolderTree(to)) return 0;
    int result = 1;
    ForEachEntry(from, [&](const WIN32_FIND_DATAW& data) {
        if (IsFolder(data)) {
            if (!CopyDirectoryFiles(from + data.cFileName, to + data.cFileName)) result = 0;
        } else if (!CopyFileOverReadOnly(from + data.cFileName, to + data.cFileName)) {
            result = 0;
        }
    });
    return result;
}

// Only drive roots count here; any other path gets its backslash from WithBackslash.
int CFindFile::IsRoot(const CString& path) {
    return IsDriveRoot(path) ? 1 : 0;
}

void CFindFile::FindInAll(const CString& folder, const wchar_t* extension, IDealWithFile& action) {
    if (folder.IsEmpty()) return;
    std::wstring wanted = extension ? extension : L"";
    // The extension is lowered once; recursive calls pass the already-lowered text.
    if (!wanted.empty()) CharLowerBuffW(&wanted[0], static_cast<DWORD>(wanted.size()));
    const CString base = IsRoot(folder) ? folder : WithBackslash(folder);
    ForEachEntry(base, [&](const WIN32_FIND_DATAW& data) {
        // Entries whose names start with a dot are skipped, files and folders alike.
        if (data.cFileName[0] == L'.') return;
        if (IsFolder(data))
            FindInAll(base + data.cFileName, wanted.c_str(), action);
        else if (ExtensionAccepted(data.cFileName, wanted))
            action.OnFile(base + data.cFileName, data.cFileName);
    });
}

// The returned object is allocated with new and owned by the caller. Its found and matches fields
// report the result.
CFindFile::CDealWithFileIsExist* CFindFile::IsExist(const CString& folder, const wchar_t* extension,
                                                    const CString& namePart) {
    auto* result = new CDealWithFileIsExist();
    result->namePart = namePart;
    FindInAll(folder, extension, *result);
    return result;
}

int CFindFile::CDealWithFileIsExist::OnFile(const CString& fullPath, const CString& fileName) {
    // namePart is matched case-sensitively against the file name only. FindInAll ignores the
    // return value, so every match is collected.
    if (fileName.Find(namePart.GetString()) < 0) return 0;
    matches.push_back(fullPath);
    found = 1;
    return 1;
}
