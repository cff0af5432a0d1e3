/*
 * Copies a file over its target, clearing the target's read-only attribute before the copy so it
 * can be overwritten, and again after it.
 */
#include "files/file_copy.h"

#include <windows.h>

namespace {

void ClearReadOnly(const CString& path) {
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY);
}

}  // namespace

bool CopyFileOverReadOnly(const CString& from, const CString& to) {
    ClearReadOnly(to);
    if (!CopyFileW(from, to, FALSE)) return false;
    ClearReadOnly(to);  // the copy takes the source's attributes
    return true;
}
