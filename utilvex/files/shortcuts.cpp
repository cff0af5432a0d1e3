// Shortcut files through the shell's link object.
#include <windows.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>

#include "utilvex/shortcut.h"

namespace {

// COM on this thread for one call.
class ComScope {
public:
    // A succeeded initialisation, including S_FALSE when COM was already initialised on this
    // thread, is balanced by one CoUninitialize. A failed one, such as a different apartment mode,
    // is not.
    ComScope() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        if (SUCCEEDED(result_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT result_;
};

// A shell link object and its file interface, released when the holder goes.
class LinkObject {
public:
    LinkObject() {
        // The file interface is only asked for when the link object was created. Either pointer
        // may stay null, so users check both.
        if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                       reinterpret_cast<void**>(&link_))))
            link_->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file_));
    }
    ~LinkObject() {
        if (file_) file_->Release();
        if (link_) link_->Release();
    }
    LinkObject(const LinkObject&) = delete;
    LinkObject& operator=(const LinkObject&) = delete;

    bool Load(const CString& path) {
        // Returns false without loading when either interface is missing or the path is empty.
        return link_ && file_ && !path.IsEmpty() && SUCCEEDED(file_->Load(path, STGM_READ));
    }
    IShellLinkW* link() const { return link_; }
    IPersistFile* file() const { return file_; }

private:
    IShellLinkW* link_ = nullptr;
    IPersistFile* file_ = nullptr;
};

CString KnownFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    // CSIDL_FLAG_CREATE creates the folder when it is absent. A failure returns an empty string,
    // which every caller treats as no folder.
    if (FAILED(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path)))
        return CString();
    return path;
}

bool FileExists(const CString& path) {
    const DWORD attributes = GetFileAttributesW(path);
    // A directory with the wanted name does not count as an existing file.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The main window of the calling thread's program, when there is one: owner of anything the
// shell might show.
HWND CallerWindow() {
    GUITHREADINFO info = {};
    // GetGUIThreadInfo requires cbSize to be set before the call.
    info.cbSize = sizeof(info);
    if (GetGUIThreadInfo(GetCurrentThreadId(), &info) && info.hwndActive)
        return GetAncestor(info.hwndActive, GA_ROOT);
    return nullptr;
}

}  // namespace

CLnkFileMan::CLnkFileMan() {
    Init();
}

CLnkFileMan::~CLnkFileMan() {
    UnInit();
}

bool CLnkFileMan::Init() {
    // The result is kept so that UnInit uninitialises COM only when this call succeeded.
    comResult = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink))))
        return false;
    return SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persistFile)));
}

void CLnkFileMan::UnInit() {
    if (persistFile) persistFile->Release();
    if (shellLink) shellLink->Release();
    persistFile = nullptr;
    shellLink = nullptr;
    // Clearing the pointers and setting comResult to E_FAIL makes a second UnInit, for example the
    // destructor's after an explicit call, release nothing twice.
    if (SUCCEEDED(comResult)) CoUninitialize();
    comResult = E_FAIL;
}

int CLnkFileMan::GetString(const CString& shortcutPath, Field field, CString& text) {
    if (!shellLink || !persistFile || shortcutPath.IsEmpty()) return 0;
    // The member link object is reloaded from the file on every call, so the fields always come
    // from the shortcut just named.
    if (FAILED(persistFile->Load(shortcutPath, STGM_READ))) return 0;
    // Resolving is advisory: a shortcut whose target went still has its arguments and icon. No
    // window, no search longer than a second, and a read never rewrites the file.
    shellLink->Resolve(CallerWindow(), SLR_NO_UI | SLR_NOUPDATE | (1000u << 16));
    // The buffer holds MAX_PATH + 1 zeroed characters while only MAX_PATH is offered to the call,
    // so the text is always terminated. The icon index is read but discarded.
    wchar_t buffer[MAX_PATH + 1] = {};
    int index = 0;
    const HRESULT hr = field == Field::Arguments ? shellLink->GetArguments(buffer, MAX_PATH)
                                                 : shellLink->GetIconLocation(buffer, MAX_PATH, &index);
    if (FAILED(hr)) return 0;
    text = buffer;
    return 1;
}

int CLnkFileMan::GetCmdParas(const CString& shortcutPath, CString& arguments) {
    return GetString(shortcutPath, Field::Arguments, arguments);
}

int CLnkFileMan::GetIcon(const CString& shortcutPath, CString& iconFile) {
    return GetString(shortcutPath, Field::Icon, iconFile);
}

int CreateLink(const CString& target, const CString& shortcutPath, const CString& arguments,
               const CString& iconFile) {
    if (target.IsEmpty() || shortcutPath.IsEmpty()) return 0;
    // Each free function has its own COM scope and link object, independent of any CLnkFileMan
    // instance.
    ComScope com;
    LinkObject link;
    if (!link.link() || !link.file()) return 0;
    IShellLinkW* l = link.link();
    if (FAILED(l->SetPath(target)) || FAILED(l->SetArguments(arguments))) return 0;
    // The working directory is the target's folder: "C:\App\run.exe" gives "C:\App". A backslash
    // at position 0 or none at all sets no working directory, and a failure to set it is ignored.
    const int slash = target.ReverseFind(L'\\');
    if (slash > 0) l->SetWorkingDirectory(target.Left(slash));
    if (!iconFile.IsEmpty() && FAILED(l->SetIconLocation(iconFile, 0))) return 0;
    return SUCCEEDED(link.file()->Save(shortcutPath, TRUE)) ? 1 : 0;
}

int CreateDesktopShortcut(const CString& name, const CString& target, const CString& arguments,
                          const CString& iconFile) {
    // The all-users desktop is used, so creating the shortcut there depends on the caller's rights
    // to that folder.
    const CString desktop = KnownFolder(CSIDL_COMMON_DESKTOPDIRECTORY);
    if (desktop.IsEmpty() || name.IsEmpty()) return 0;
    // CreateDirectoryW's result is ignored. When the folder already exists the call simply fails
    // and the save goes ahead.
    CreateDirectoryW(desktop, nullptr);
    return CreateLink(target, desktop + L"\\" + name + L".lnk", arguments, iconFile);
}

CString GetShortcutPath(const CString& name) {
    if (name.IsEmpty()) return CString();
    // The all-users desktop is searched before the user's own, so the first match wins.
    for (int csidl : {CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_DESKTOPDIRECTORY}) {
        const CString folder = KnownFolder(csidl);
        if (folder.IsEmpty()) continue;
        const CString path = folder + L"\\" + name + L".lnk";
        if (FileExists(path)) return path;
    }
    return CString();
}

CString GetShortcutExeFilePath(const CString& shortcutPath) {
    ComScope com;
    LinkObject link;
    if (!link.Load(shortcutPath)) return CString();
    wchar_t path[MAX_PATH + 1] = {};
    if (FAILED(link.link()->GetPath(path, MAX_PATH, nullptr, SLGP_UNCPRIORITY))) return CString();
    return path;
}

CString GetShortcutArguments(const CString& shortcutPath) {
    ComScope com;
    LinkObject link;
    if (!link.Load(shortcutPath)) return CString();
    wchar_t arguments[MAX_PATH + 1] = {};
    if (FAILED(link.link()->GetArguments(arguments, MAX_PATH))) return CString();
    return arguments;
}

int CheckIsHaveSameShortcut(const CString& name) {
    // Only the user's own desktop is checked, and the shortcut counts as the same only when its
    // target equals this program's path.
    const CString folder = KnownFolder(CSIDL_DESKTOPDIRECTORY);
    if (folder.IsEmpty() || name.IsEmpty()) return 0;
    const CString path = folder + L"\\" + name + L".lnk";
    if (!FileExists(path)) return 0;
    wchar_t self[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return GetShortcutExeFilePath(path) == CString(self) ? 1 : 0;
}
