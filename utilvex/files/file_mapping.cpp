// CFileMapping: a text passed between processes in named shared memory.
#include <windows.h>

#include <cstring>
#include <vector>

#include "utilvex/file_operation.h"

namespace {

// Holds the object's in-process mutex for one scope.
class MutexScope {
public:
    explicit MutexScope(HANDLE mutex) : mutex_(mutex) { WaitForSingleObject(mutex_, INFINITE); }
    ~MutexScope() { ReleaseMutex(mutex_); }
    MutexScope(const MutexScope&) = delete;
    MutexScope& operator=(const MutexScope&) = delete;

private:
    HANDLE mutex_;  // borrowed
};

}  // namespace

CFileMapping::CFileMapping()
    : mappingHandle(nullptr), view(nullptr), lock(CreateMutexW(nullptr, FALSE, nullptr)), createdHere(0) {}

CFileMapping::~CFileMapping() {
    FreeMapping();
    // An opener's handle is kept on purpose: the text stays available while this process lives,
    // even after its creator went.
    if (createdHere && mappingHandle) CloseHandle(mappingHandle);
    if (lock) CloseHandle(lock);
}

bool CFileMapping::Open(const CString& name) {
    if (mappingHandle) return true;
    if (name.IsEmpty()) return false;
    mappingHandle = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name);
    return mappingHandle != nullptr;
}

size_t CFileMapping::ViewSize() const {
    MEMORY_BASIC_INFORMATION info = {};
    if (!view || VirtualQuery(view, &info, sizeof(info)) == 0) return 0;
    return info.RegionSize;
}

int CFileMapping::WriteFileMapping(const CString& name, const void* data, unsigned int size) {
    if (!mappingHandle) {
        if (name.IsEmpty()) return 0;
        if (!Open(name)) {
            mappingHandle = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
            if (!mappingHandle) return 0;
            // Someone else may have created it between the two calls: then it is theirs.
            createdHere = GetLastError() == ERROR_ALREADY_EXISTS ? 0 : 1;
        }
    }
    FreeMapping();
    view = MapViewOfFile(mappingHandle, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!view) return 0;
    // The object's creator fixed its size: more than its view holds is refused, not written past.
    if (size > ViewSize()) return 0;
    if (size > 0 && data) std::memcpy(view, data, size);
    return 1;
}

void* CFileMapping::ReadFileMapping(const CString& name) {
    if (!Open(name)) return nullptr;
    FreeMapping();
    view = MapViewOfFile(mappingHandle, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    return view;
}

void CFileMapping::FreeMapping() {
    if (view) UnmapViewOfFile(view);
    view = nullptr;
}

int CFileMapping::WriteData(const CString& name, const CString& text, unsigned int size) {
    MutexScope hold(lock);
    const size_t textBytes = (static_cast<size_t>(text.GetLength()) + 1) * sizeof(wchar_t);
    std::vector<unsigned char> buffer(size > textBytes ? size : textBytes, 0);
    std::memcpy(buffer.data(), text.GetString(), textBytes);
    const int result = WriteFileMapping(name, buffer.data(), size);
    FreeMapping();
    return result;
}

int CFileMapping::ReadData(const CString& name, CString& text) {
    MutexScope hold(lock);
    text.Empty();
    if (!ReadFileMapping(name)) return 0;
    // Another process may be writing right now: take one copy of the view and read the text from
    // it, so that it ends at its zero or at the end of the view, whichever comes first.
    std::vector<wchar_t> copy(ViewSize() / sizeof(wchar_t) + 1, L'\0');
    std::memcpy(copy.data(), view, (copy.size() - 1) * sizeof(wchar_t));
    text = CString(copy.data());
    FreeMapping();
    return text.IsEmpty() ? 0 : 1;
}
