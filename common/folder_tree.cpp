#include "common/folder_tree.h"

#include <windows.h>

#include "common/program_dir.h"
#include "ui/code_page.h"

namespace {

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The folder that holds `path`, without its final separator ("/" or "\\"; a trail byte of a
// double-byte character is no separator); a separator at the very end of `path` does not count.
// Empty when there is none.
std::string ParentFolder(const std::string& path) {
    std::string trimmed = path;
    if (!trimmed.empty() && FolderOfPath(trimmed).size() == trimmed.size()) trimmed.pop_back();
    std::string parent = FolderOfPath(trimmed);
    if (!parent.empty()) parent.pop_back();
    return parent;
}

// Deletes what `folder` holds and then the folder itself (wide paths: the names inside may be
// ones the ANSI code page cannot hold).
bool RemoveWideTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            const DWORD attributes = found.dwFileAttributes;
            if (attributes & FILE_ATTRIBUTE_READONLY)
                SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
            if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                RemoveWideTree(path);
            } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveDirectoryW(path.c_str());  // a link to a folder: only the link goes
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    return RemoveDirectoryW(folder.c_str()) != FALSE || GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace

bool RemoveFolderTree(const std::string& path) {
    std::wstring folder = code_page::AnsiToWide(path);
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    if (folder.size() < 3) return false;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return RemoveDirectoryW(folder.c_str()) != FALSE;
    return RemoveWideTree(folder);
}

bool MakeFolderTree(const std::string& path) {
    if (path.size() <= 3) return false;
    if (IsFolder(path)) return true;
    if (CreateDirectoryA(path.c_str(), nullptr)) return true;
    const std::string parent = ParentFolder(path);
    if (parent.empty()) return false;
    // The parent may not exist yet: make it first, then try this folder again.
    if (!MakeFolderTree(parent)) return false;
    return CreateDirectoryA(path.c_str(), nullptr) != FALSE || IsFolder(path);
}
