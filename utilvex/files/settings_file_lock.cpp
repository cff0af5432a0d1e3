// The settings file's named mutex: opened when another user has it, else created owned. A
// mutex that a second process creates at the same moment comes back "already exists" without
// ownership; it is then waited for like an opened one, so two first users never both go on.
#include "settings_file_lock.h"

#include "frame/log_printf_ex.h"
#include "utilvex/setting_file.h"

CString SettingFileMutexName(const CString& path) {
    CString name = path + L"VORNSet536";
    name.MakeUpper();
    name.Replace(L'\\', L'_');
    return name;
}

SettingsFileLock::SettingsFileLock(const CString& path, const wchar_t* operation)
    : path_(path), operation_(operation) {
    const CString name = SettingFileMutexName(path);
    const CString op(operation);
    bool mustWait = false;
    mutex_ = OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.GetString());
    if (mutex_) {
        mustWait = true;
    } else {
        mutex_ = CreateMutexW(nullptr, TRUE, name.GetString());
        if (mutex_ && GetLastError() == ERROR_ALREADY_EXISTS)
            mustWait = true;  // created by someone else in between: not ours yet
        else if (mutex_)
            owned_ = true;
    }
    if (!mutex_) {
        SETTINGS_LOG((op + L" hMutexFailed; path:%s, mutexname:%s").GetString(), path.GetString(),
                     name.GetString());
        return;
    }
    if (mustWait) {
        SETTINGS_LOG((op + L" WaitForSingleObject begin; path:%s, mutexname:%s").GetString(),
                     path.GetString(), name.GetString());
        const DWORD wait = WaitForSingleObject(mutex_, INFINITE);
        // An abandoned mutex (its holder ended without releasing it) is ours now all the same.
        owned_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
        SETTINGS_LOG((op + L" WaitForSingleObject end; path:%s, mutexname:%s").GetString(), path.GetString(),
                     name.GetString());
    }
}

void SettingsFileLock::Release() {
    if (!mutex_) return;
    if (owned_ && !ReleaseMutex(mutex_)) {
        const CString text = CString(operation_) == L"WriteFile"
                                 ? L"WriteFileFailed ReleaseMutexFailed; path:%s, LastError:%d"
                                 : L"ReadFile ReleaseMutexFailed; path:%s, LastError:%d";
        SETTINGS_LOG(text.GetString(), path_.GetString(), static_cast<int>(GetLastError()));
    }
    CloseHandle(mutex_);
    mutex_ = nullptr;
    owned_ = false;
}
