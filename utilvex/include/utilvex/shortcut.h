// Shortcut (.lnk) files: creating them and reading their target, arguments and icon.
//
//     CreateLink(L"C:\\Program\\app.exe", L"C:\\Users\\me\\Desktop\\App.lnk", L"-t12|", L"");
//     CString target = GetShortcutExeFilePath(L"C:\\Users\\me\\Desktop\\App.lnk");
//
// Every call initialises COM on the calling thread (single-threaded apartment) and uninitialises
// it before returning. Texts are wide; results 1 success, 0 failure, empty texts on failure.
#pragma once

#include <windows.h>
#include <objidl.h>
#include <shobjidl.h>

#include "utilvex/cstring.h"
#include "utilvex/export.h"

// One shell link object for reading shortcuts: COM lives as long as the object.
class UTILVEX_API CLnkFileMan {
public:
    CLnkFileMan();
    virtual ~CLnkFileMan();
    CLnkFileMan(const CLnkFileMan&) = delete;
    CLnkFileMan& operator=(const CLnkFileMan&) = delete;

    // The shortcut's arguments (up to 260 characters).
    int GetCmdParas(const CString& shortcutPath, CString& arguments);
    // The shortcut's icon file (up to 260 characters); empty when it names none.
    int GetIcon(const CString& shortcutPath, CString& iconFile);

private:
    enum class Field { Arguments, Icon };
    // Loads the shortcut for reading and lets the shell resolve it without any window and without
    // rewriting the file; then reads the field.
    int GetString(const CString& shortcutPath, Field field, CString& text);
    bool Init();
    void UnInit();

    IPersistFile* persistFile = nullptr;  // owned reference
    IShellLinkW* shellLink = nullptr;     // owned reference
    HRESULT comResult = E_FAIL;
};

// Creates the shortcut file: target, arguments, icon (index 0; left out when empty) and the
// target's folder as working folder.
UTILVEX_API int CreateLink(const CString& target, const CString& shortcutPath, const CString& arguments,
                           const CString& iconFile);
// CreateLink to "<all users' desktop>\<name>.lnk" (made when missing; needs administrator rights
// on Windows).
UTILVEX_API int CreateDesktopShortcut(const CString& name, const CString& target, const CString& arguments,
                                      const CString& iconFile);
// "<name>.lnk" in the all users' desktop when it is there, else in the user's desktop when it is
// there, else empty.
UTILVEX_API CString GetShortcutPath(const CString& name);
// The stored target (network form preferred), even when the target no longer exists.
UTILVEX_API CString GetShortcutExeFilePath(const CString& shortcutPath);
UTILVEX_API CString GetShortcutArguments(const CString& shortcutPath);
// 1 when "<name>.lnk" in the user's desktop points exactly (case-sensitive) at this program.
UTILVEX_API int CheckIsHaveSameShortcut(const CString& name);
