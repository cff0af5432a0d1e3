// CCommonOperation: path and splitting members.
#include "utilvex/common_operation.h"

#include <shlobj.h>

#include <cwchar>
#include <iterator>

#include "frame/module_path.h"

CString CCommonOperation::GetExeFileDirectory() {
    // Computed once; the function-local static makes concurrent first callers safe.
    static const CString directory = ModuleDirectory(nullptr);
    return directory;
}

CString CCommonOperation::GetFileDir(const CString& path) {
    int cut = path.ReverseFind(L'\\');
    if (cut < 0) cut = path.ReverseFind(L'/');
    return cut < 0 ? CString() : path.Left(cut + 1);
}

CString CCommonOperation::GetFileName(const CString& path) {
    int cut = path.ReverseFind(L'\\');
    return cut < 0 ? path : path.Mid(cut + 1);
}

int CCommonOperation::MakeSureDirPathExists(const CString& path) {
    if (path.IsEmpty()) return 0;
    CString folder = path;
    if (folder[folder.GetLength() - 1] != L'\\') folder = GetFileDir(folder);
    if (folder.IsEmpty()) return 0;

    // The shell call wants a full path; a relative one is taken from the current folder.
    wchar_t full[MAX_PATH * 4];
    DWORD length = GetFullPathNameW(folder.GetString(), static_cast<DWORD>(std::size(full)), full, nullptr);
    if (length == 0 || length >= std::size(full)) return 0;
    // A desktop application built on a windowing class library would name its main window as
    // the owner of the shell's prompts; this library has none to ask, so prompts stay unowned.
    int result = SHCreateDirectoryExW(nullptr, full, nullptr);
    return result == ERROR_SUCCESS ? 1 : 0;
}

int CCommonOperation::IsDirectory(const CString& path) {
    CString folder = path;
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == L'\\') folder.Delete(folder.GetLength() - 1);
    if (folder.IsEmpty()) return 0;
    DWORD attributes = GetFileAttributesW(folder.GetString());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
}

void CCommonOperation::SplitString(const CString& text, std::vector<CString>& pieces,
                                   const CString& separator) {
    pieces.clear();
    if (text.IsEmpty()) return;
    if (separator.IsEmpty()) {
        pieces.push_back(text);  // nothing to cut at: the whole text is the one piece
        return;
    }
    int start = 0;
    for (int found = text.Find(separator.GetString()); found >= 0;
         found = text.Find(separator.GetString(), start)) {
        pieces.push_back(text.Mid(start, found - start));
        start = found + separator.GetLength();
    }
    pieces.push_back(text.Mid(start));  // the rest after the last separator, even when empty
}

void CCommonOperation::SplitString(const CString& text, std::vector<CString>& pieces, wchar_t separator) {
    SplitString(text, pieces, CString(separator));
}

namespace {

// Decimal value of a piece as the C runtime reads it ("12abc" gives 12); 0 when not a number.
int PieceToInt(const CString& piece) {
    return static_cast<int>(wcstol(piece.GetString(), nullptr, 10));
}

}  // namespace

void CCommonOperation::SplitString(const CString& text, std::vector<unsigned int>& numbers,
                                   const CString& separator) {
    std::vector<CString> pieces;
    SplitString(text, pieces, separator);
    numbers.clear();
    for (const CString& piece : pieces) numbers.push_back(static_cast<unsigned int>(PieceToInt(piece)));
}

void CCommonOperation::SplitString(const CString& text, std::vector<int>& numbers, const CString& separator) {
    std::vector<CString> pieces;
    SplitString(text, pieces, separator);
    numbers.clear();
    for (const CString& piece : pieces) numbers.push_back(PieceToInt(piece));
}

void CCommonOperation::SplitString(const CString& text, std::set<int>& numbers, const CString& separator) {
    std::vector<CString> pieces;
    SplitString(text, pieces, separator);
    numbers.clear();
    for (const CString& piece : pieces) numbers.insert(PieceToInt(piece));
}
