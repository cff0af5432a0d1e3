// CRegedit: single registry values, key lists and deletion, start-up registration.
//
// Every operation opens the key, does one thing and closes it again; results are Win32 error
// codes (ERROR_SUCCESS = 0). `view64` non-zero asks for the 64-bit registry view (so that a
// 32-bit process reaches the native keys on 64-bit Windows); zero uses the process's default.
#pragma once

#include <windows.h>

#include <vector>

#include "utilvex/cstring.h"
#include "utilvex/export.h"

class UTILVEX_API CRegedit {
public:
    // Reads up to 4 bytes of the value (its type is not examined); `value` is left unchanged on
    // failure.
    static LONG ReadDWORD(HKEY root, const CString& key, const CString& name, DWORD& value, int view64 = 0);
    // Empties `value`, then reads up to 1023 characters (its type is not examined).
    // A missing value gives ERROR_FILE_NOT_FOUND (2) and an empty text.
    static LONG ReadSZ(HKEY root, const CString& key, const CString& name, CString& value, int view64 = 0);
    // Writes a REG_DWORD; a missing key is created with all its parents.
    static LONG WriteDWORD(HKEY root, const CString& key, const CString& name, DWORD value, int view64 = 0);
    // Writes a REG_SZ of character count x 2 bytes (no terminating zero is stored); a missing
    // key is created with all its parents.
    static LONG WriteSZ(HKEY root, const CString& key, const CString& name, const CString& value,
                        int view64 = 0);
    // Sets `name` = `commandLine` in HKLM\Software\Microsoft\Windows\CurrentVersion\Run when that
    // key can be opened for writing, otherwise in the same key under HKCU.
    static LONG RegisterPcStartup(const CString& name, const CString& commandLine);
    // Deletes the direct subkeys of `key` that have no subkeys of their own, then the key; the
    // result is that of the last deletion (it fails while deeper subkeys remain).
    static LONG Delete(HKEY root, const CString& key);
    // Appends the names of the direct subkeys of `key` to `names` (not cleared first).
    static LONG QuerySubKeys(HKEY root, const CString& key, std::vector<CString>& names);

private:
    static LONG Read(HKEY root, const CString& key, const CString& name, DWORD& type, BYTE* data, DWORD& size,
                     int view64);
    static LONG Write(HKEY root, const CString& key, const CString& name, DWORD type, const BYTE* data,
                      DWORD size, int view64);
};

// 1 when the key can be opened with full access (a key the caller may only read gives 0).
UTILVEX_API int CheckRegPathIsExist(HKEY root, const CString& key);
