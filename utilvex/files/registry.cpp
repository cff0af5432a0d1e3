// CRegedit and CheckRegPathIsExist: one registry operation per call.
#include "utilvex/registry.h"

#include <string>

namespace {

// Byte count handed to the query, not characters.
constexpr DWORD kReadSZBufferBytes = 2048;  // at most 1023 characters and a terminating zero
constexpr DWORD kMaxKeyNameChars = 256;
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// A nonzero view64 asks for the 64-bit registry view; zero keeps the process's default view.
REGSAM ViewFlag(int view64) {
    return view64 ? KEY_WOW64_64KEY : 0;
}

// An open key, closed when it goes out of scope.
class ScopedKey {
public:
    ScopedKey() = default;
    ~ScopedKey() {
        if (key_) RegCloseKey(key_);
    }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;
    HKEY* Receive() { return &key_; }
    void Close() {
        if (key_) RegCloseKey(key_);
        key_ = nullptr;
    }
    HKEY Get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

// Opens the key for writing, or creates it with all its missing parents.
LONG OpenOrCreateForWriting(HKEY root, const CString& key, REGSAM view, ScopedKey& opened) {
    // Opening first avoids creating a key. After any open failure, RegCreateKeyExW creates the key
    // and its missing parents, or opens it.
    LONG result = RegOpenKeyExW(root, key.GetString(), 0, KEY_WRITE | view, opened.Receive());
    if (result == ERROR_SUCCESS) return result;
    return RegCreateKeyExW(root, key.GetString(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | view,
                           nullptr, opened.Receive(), nullptr);
}

// Byte length without the terminating zero.
DWORD TextBytes(const CString& text) {
    return static_cast<DWORD>(text.GetLength()) * sizeof(wchar_t);
}

}  // namespace

// On success, type holds the value's type and size the bytes written. A buffer that is too small
// gives ERROR_MORE_DATA with size set to the bytes needed. The key is closed on return.
LONG CRegedit::Read(HKEY root, const CString& key, const CString& name, DWORD& type, BYTE* data, DWORD& size,
                    int view64) {
    ScopedKey opened;
    LONG result = RegOpenKeyExW(root, key.GetString(), 0, KEY_READ | ViewFlag(view64), opened.Receive());
    if (result != ERROR_SUCCESS) return result;
    return RegQueryValueExW(opened.Get(), name.GetString(), nullptr, &type, data, &size);
}

LONG CRegedit::Write(HKEY root, const CString& key, const CString& name, DWORD type, const BYTE* data,
                     DWORD size, int view64) {
    ScopedKey opened;
    LONG result = OpenOrCreateForWriting(root, key, ViewFlag(view64), opened);
    if (result != ERROR_SUCCESS) return result;
    return RegSetValueExW(opened.Get(), name.GetString(), 0, type, data, size);
}

LONG CRegedit::ReadDWORD(HKEY root, const CString& key, const CString& name, DWORD& value, int view64) {
    DWORD read = 0;  // a shorter value fills only its own bytes of a cleared number
    DWORD type = 0;
    DWORD size = sizeof(read);
    LONG result = Read(root, key, name, type, reinterpret_cast<BYTE*>(&read), size, view64);
    // value is changed only on success.
    if (result == ERROR_SUCCESS) value = read;
    return result;
}

LONG CRegedit::ReadSZ(HKEY root, const CString& key, const CString& name, CString& value, int view64) {
    value.Empty();
    // One character more than the buffer handed to the registry: a value stored without its
    // terminating zero still ends inside the buffer.
    wchar_t buffer[kReadSZBufferBytes / sizeof(wchar_t) + 1] = {0};
    DWORD type = 0;
    DWORD size = kReadSZBufferBytes;
    LONG result = Read(root, key, name, type, reinterpret_cast<BYTE*>(buffer), size, view64);
    if (result != ERROR_SUCCESS) return result;
    // Converts bytes to characters: "abc" stored with its zero is 8 bytes, so 4 characters.
    value = CString(buffer, static_cast<int>(size / sizeof(wchar_t)));
    value.ReleaseBuffer();  // the text ends at its first zero character
    return result;
}

LONG CRegedit::WriteDWORD(HKEY root, const CString& key, const CString& name, DWORD value, int view64) {
    return Write(root, key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value), view64);
}

LONG CRegedit::WriteSZ(HKEY root, const CString& key, const CString& name, const CString& value, int view64) {
    // The length excludes the terminating zero; the extra character in ReadSZ's buffer still ends
    // such a text.
    return Write(root, key, name, REG_SZ, reinterpret_cast<const BYTE*>(value.GetString()), TextBytes(value),
                 view64);
}

// Writes to the machine-wide Run key when it can be opened for writing, otherwise to the current
// user's. The machine key is never created here. If it opens but the write fails, that error is
// returned without falling back.
LONG CRegedit::RegisterPcStartup(const CString& name, const CString& commandLine) {
    const BYTE* data = reinterpret_cast<const BYTE*>(commandLine.GetString());
    {
        ScopedKey machineRun;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_WRITE, machineRun.Receive()) == ERROR_SUCCESS)
            return RegSetValueExW(machineRun.Get(), name.GetString(), 0, REG_SZ, data,
                                  TextBytes(commandLine));
    }
    return Write(HKEY_CURRENT_USER, kRunKey, name, REG_SZ, data, TextBytes(commandLine), 0);
}

// Deletes the key after removing its direct subkeys that have no subkeys of their own. Deeper
// subkeys are left in place.
LONG CRegedit::Delete(HKEY root, const CString& key) {
    ScopedKey opened;
    LONG result = RegOpenKeyExW(root, key.GetString(), 0, KEY_ALL_ACCESS, opened.Receive());
    if (result != ERROR_SUCCESS) return result;

    // Collect the names first: deleting while enumerating would shift the indices.
    std::vector<CString> children;
    result = QuerySubKeys(root, key, children);
    if (result != ERROR_SUCCESS) return result;
    for (const CString& child : children) {
        ScopedKey childKey;
        DWORD grandChildren = 0;
        // A child that cannot be opened or queried is skipped.
        if (RegOpenKeyExW(opened.Get(), child.GetString(), 0, KEY_READ, childKey.Receive()) != ERROR_SUCCESS)
            continue;
        if (RegQueryInfoKeyW(childKey.Get(), nullptr, nullptr, nullptr, &grandChildren, nullptr, nullptr,
                             nullptr, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            continue;
        // The child handle is closed before that child is deleted.
        childKey.Close();
        if (grandChildren == 0) RegDeleteKeyW(opened.Get(), child.GetString());
    }
    // The parent handle is closed before the parent is deleted through root.
    opened.Close();
    return RegDeleteKeyW(root, key.GetString());
}

LONG CRegedit::QuerySubKeys(HKEY root, const CString& key, std::vector<CString>& names) {
    ScopedKey opened;
    LONG result = RegOpenKeyExW(root, key.GetString(), 0, KEY_ALL_ACCESS, opened.Receive());
    if (result != ERROR_SUCCESS) return result;
    // Enumerates until ERROR_NO_MORE_ITEMS, which counts as success. Any other error stops the
    // loop and is returned, and the names found so far stay in names.
    for (DWORD index = 0;; ++index) {
        wchar_t name[kMaxKeyNameChars + 1] = {0};
        // The length is in characters, with room for the zero. On return it holds the name's
        // length without the zero.
        DWORD length = kMaxKeyNameChars + 1;
        result = RegEnumKeyExW(opened.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
        if (result != ERROR_SUCCESS) return result;
        names.push_back(CString(name, static_cast<int>(length)));
    }
}

// The key is opened with KEY_ALL_ACCESS, so a key that can be read but not written is reported as
// absent.
int CheckRegPathIsExist(HKEY root, const CString& key) {
    ScopedKey opened;
    return RegOpenKeyExW(root, key.GetString(), 0, KEY_ALL_ACCESS, opened.Receive()) == ERROR_SUCCESS ? 1 : 0;
}
