#include "common/folder_tree.h"

#include <windows.h>

#include "common/program_dir.h"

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

}  // namespace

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
