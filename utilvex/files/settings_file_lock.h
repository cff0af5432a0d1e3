// The named mutex that guards a settings file while it is read or written whole.
#pragma once

#include <windows.h>

#include "utilvex/cstring.h"

// Holds the file's mutex from construction to Release (or destruction). `operation` names the
// caller in the log records ("ReadFile" or "WriteFile").
class SettingsFileLock {
public:
    SettingsFileLock(const CString& path, const wchar_t* operation);
    ~SettingsFileLock() { Release(); }
    SettingsFileLock(const SettingsFileLock&) = delete;
    SettingsFileLock& operator=(const SettingsFileLock&) = delete;

    void Release();  // releases and closes the mutex once

private:
    CString path_;
    const wchar_t* operation_;  // static text
    HANDLE mutex_ = nullptr;    // owned
    bool owned_ = false;
};

// Records of the settings family go to "Settingfile.log" under the host's Log\ folder.
#define SETTINGS_LOG CLogPrintfEx("CSettingFile", L"Settingfile.log", __LINE__)
