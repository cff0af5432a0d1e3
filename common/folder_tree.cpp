#include "common/folder_tree.h"

#include <windows.h>

namespace {

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Position of the last backslash, not counting one at the very end; npos when there is none.
// Trail bytes of double-byte characters are skipped.
size_t LastSeparator(const std::string& path) {
    size_t end = path.size();
    if (end > 0 && path[end - 1] == '\\') --end;
    size_t last = std::string::npos;
    for (size_t i = 0; i < end; ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsDBCSLeadByte(c) && i + 1 < end) {
            ++i;
            continue;
        }
        if (c == '\\') last = i;
    }
    return last;
}

}  // namespace

bool MakeFolderTree(const std::string& path) {
    if (path.size() <= 3) return false;
    if (IsFolder(path)) return true;
    if (CreateDirectoryA(path.c_str(), nullptr)) return true;
    const size_t cut = LastSeparator(path);
    if (cut == std::string::npos || cut < 1) return false;
    // The parent may not exist yet: make it first, then try this folder again.
    if (!MakeFolderTree(path.substr(0, cut))) return false;
    return CreateDirectoryA(path.c_str(), nullptr) != FALSE || IsFolder(path);
}
