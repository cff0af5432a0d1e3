// Folders, file search and named shared memory.
//
//     CFileOperation::CopyFolder(L"C:\\a", L"D:\\b");        // through the shell, silently
//
//     CFileMapping writer;                                    // process A
//     writer.WriteData(L"vidlomo-text", L"你好", 4096);      // creates 4096 bytes, keeps them
//     CFileMapping reader;                                    // process B
//     CString text;
//     reader.ReadData(L"vidlomo-text", text);                 // "你好"
//
//     std::vector<CString> folders;
//     FindDirectoryAll(L"C:\\Data", folders);                 // every folder below, "...\\"
//     CFindFile::CDealWithFileIsExist* found = CFindFile::IsExist(L"C:\\Data", L".txt", L"log");
//     ... found->found, found->matches ...
//     delete found;
//
// Paths are wide texts; results 1 success, 0 failure. Nothing here throws.
#pragma once

#include <windows.h>

#include <vector>

#include "utilvex/cstring.h"
#include "utilvex/export.h"

// Folder operations through the shell: never ask, never show progress or error boxes. A trailing
// backslash (or else slash) of each folder path is ignored.
class UTILVEX_API CFileOperation {
public:
    virtual ~CFileOperation() = default;

    // Deletes the folder with everything in it, permanently (not to the recycle bin).
    static int DeleteFolder(const CString& folder);
    // Copies the folder: into `target` when that does not exist yet, else into a subfolder of
    // `target` named like the source (the shell's rule).
    static int CopyFolder(const CString& source, const CString& target);
    // Moves the folder, with the same rule as CopyFolder.
    static int MoveFolder(const CString& source, const CString& target);
    // Opens the folder in the shell's browser; 0 unless its attributes are exactly "directory"
    // (a read-only or hidden folder gives 0).
    static int OpenFolder(const CString& folder);
    // 1 when the path exists, file or folder.
    static int CheckFolderIsExist(const CString& path);
    // Size of the file in bytes; 1 when it could be read.
    static int GetFileSize(const CString& path, unsigned __int64& size);
    // The system's folder picker titled "请选择一个文件夹："; the chosen folder, or empty.
    static CString OpenFileDialog();
};

// Named shared memory that passes a text between processes. The first writer creates the object
// with the size it asks for; later writers and readers open it. The object lives while some
// process holds it: a creator releases it when its CFileMapping goes, an opener keeps its handle
// for the rest of its process.
class UTILVEX_API CFileMapping {
public:
    CFileMapping();
    virtual ~CFileMapping();
    CFileMapping(const CFileMapping&) = delete;
    CFileMapping& operator=(const CFileMapping&) = delete;

    // Opens the object `name`, or creates it with exactly `size` bytes, maps it and copies `size`
    // bytes of `data` into it; the view stays mapped. 0 for an empty name, a name the system
    // refuses, or `size` beyond the object's view (nothing is written then).
    int WriteFileMapping(const CString& name, const void* data, unsigned int size);
    // Opens and maps the object; its address (valid until FreeMapping or the next call), or null
    // when there is no such object.
    void* ReadFileMapping(const CString& name);
    // Unmaps the view, if one is mapped.
    void FreeMapping();

    // Writes the text with its terminating zero into the object, creating it with `size` bytes
    // when it does not exist; only `size` bytes are written, so the text arrives whole only when
    // `size` covers it and its zero. Serialised with ReadData of this object.
    int WriteData(const CString& name, const CString& text, unsigned int size);
    // The zero-terminated text at the start of the object (never read beyond its view); 1 when
    // the text is not empty.
    int ReadData(const CString& name, CString& text);

private:
    // The mapped view's size in bytes (whole pages), 0 when none.
    size_t ViewSize() const;
    bool Open(const CString& name);

    HANDLE mappingHandle;  // owned when createdHere; an opened one stays open for the process
    void* view;            // mapped view or null
    HANDLE lock;           // owned: unnamed mutex serialising WriteData and ReadData
    int createdHere;
};

class UTILVEX_API CFindDirectory {
public:
    // The direct subfolders, in the system's order, each as a full path ending in a backslash;
    // names beginning with "." are skipped. Empty when the folder cannot be read.
    static std::vector<CString> FindDirs(const CString& folder);

private:
    static int IsRoot(const CString& path);
};

// Every folder below `folder`: its direct subfolders, then for each of them in turn the same.
UTILVEX_API void FindDirectoryAll(const CString& folder, std::vector<CString>& folders);
// Appends the full path of every file below `folder`, depth first in the system's order.
UTILVEX_API void GetDirectoryAllFilePath(const CString& folder, std::vector<CString>& files);
// Copies the tree below `source` into `target` (folders made as needed, existing files
// replaced even when read-only, the copies writable; the source is not changed). 1 when every
// file was copied.
UTILVEX_API int CopyDirectoryFiles(const CString& source, const CString& target);

class UTILVEX_API CFindFile {
public:
    // What a search does with each file it accepts.
    class UTILVEX_API IDealWithFile {
    public:
        virtual ~IDealWithFile() = default;
        // `fullPath` of the file and its `fileName`; the result is the action's own.
        virtual int OnFile(const CString& fullPath, const CString& fileName) = 0;
    };

    // Collects the files whose name contains `namePart` (case-sensitive).
    class UTILVEX_API CDealWithFileIsExist : public IDealWithFile {
    public:
        int OnFile(const CString& fullPath, const CString& fileName) override;

        int found = 0;
        CString namePart;
        std::vector<CString> matches;
    };

    // Searches the tree below `folder` for files whose name contains `namePart`, with
    // `extension` (".txt"; null or empty for any file). The caller owns the result and deletes it.
    static CDealWithFileIsExist* IsExist(const CString& folder, const wchar_t* extension,
                                         const CString& namePart);

    // Walks the tree below `folder` (names beginning with "." skipped, each subfolder walked
    // where it is met) and calls `action` for each file accepted: every file when `extension` is
    // null or empty, else files whose lower-cased name has the (lower-case) extension first
    // occurring exactly at its end (".txt" accepts "A.TXT", not "a.txt.bak" or "b.txt1").
    static void FindInAll(const CString& folder, const wchar_t* extension, IDealWithFile& action);

private:
    static int IsRoot(const CString& path);
};
