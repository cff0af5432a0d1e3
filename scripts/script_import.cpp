// CScriptManager: installing a script package (".kzsp", a zip archive) and removing a script with
// its files.
//
// A package holds one script file (extension "lc"), at most one UI description ("uip", or the
// older "ui" that is only the inside of a description) and any other files the script needs. The
// import extracts the whole archive into a work folder below programDir + "temp\", writes a new
// package of the script and the other files into the package folder of the script's type, puts
// the UI description beside it as <uuid>.uip and registers the script.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <functional>

#include "common/controller_window.h"
#include "common/file_io.h"
#include "common/folder_tree.h"
#include "common/main_log.h"
#include "scripts/package_archive.h"
#include "scripts/script_manager.h"
#include "scripts/add_del_script_thread.h"
#include "scripts/store_process_lock.h"
#include "scripts/task_manager.h"
#include "scripts/ui_description.h"
#include "scripts/ui_merge.h"
#include "ui/code_page.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;
using package_archive::EntryName;

// A UI file another program holds open is tried again this many times, a pause apart.
constexpr int kMoreUiDeleteAttempts = 100;
constexpr DWORD kUiDeletePauseMs = 1000;
// Work folder names keep at most this many characters of the script name.
constexpr size_t kWorkNameChars = 48;

// The boxes of a failed import: plain system boxes without owner, the stop icon and the
// system's default caption. They are shown once the store's process lock is released, so that a
// box left open does not hold up other programs.
constexpr const char kBoxNotAPackage[] = "kzsp文件不合法";
constexpr const char kBoxExtractFailed[] = "解压kzsp文件失败";
constexpr const char kBoxImportFailed[] = "导入kzsp失败";

void ShowImportError(const char* text) {
    MessageBoxA(nullptr, text, nullptr, MB_OK | MB_ICONSTOP);
}

// The text after the last '.' of the last part of an entry name; empty without a dot.
std::wstring ExtensionOf(const std::wstring& name) {
    const size_t slash = name.find_last_of(L"/\\");
    const std::wstring last = slash == std::wstring::npos ? name : name.substr(slash + 1);
    const size_t dot = last.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : last.substr(dot + 1);
}

// What the entries of a package are for.
struct PackageParts {
    const EntryName* script = nullptr;   // the "lc" entry (the last one when there are several)
    const EntryName* ui = nullptr;       // the chosen UI description
    bool uiIsInnerText = false;          // chosen from a "ui" entry: only the inside of a description
    std::vector<const EntryName*> members;  // what the new package holds, in archive order
};

// Extensions compare case-sensitively: "A.LC" is no script file.
PackageParts Classify(const std::vector<EntryName>& entries) {
    PackageParts parts;
    for (const EntryName& entry : entries) {
        const std::wstring extension = entry.isFolder ? std::wstring() : ExtensionOf(entry.wide);
        if (extension == L"lc") {
            parts.script = &entry;
            parts.members.push_back(&entry);
        } else if (extension == L"uip") {
            parts.ui = &entry;  // a "uip" entry always wins, also over an earlier one
            parts.uiIsInnerText = false;
        } else if (extension == L"ui") {
            if (parts.ui == nullptr) {  // later "ui" entries are dropped
                parts.ui = &entry;
                parts.uiIsInnerText = true;
            }
        } else {
            parts.members.push_back(&entry);
        }
    }
    return parts;
}

// A folder name made from a script name that stays one folder below temp\: separators, drive
// colons and the other characters a file name cannot hold become '_', as do leading dots and
// blanks (".." names no folder). A number of the process and of the import follows, which keeps
// two imports of one name (in one process or two) apart and gives the name a sound end; a name
// that still reads as a device ("CON.x_12_1") gets a '_' in front.
std::string WorkFolderName(const std::string& scriptName) {
    static LONG imports = 0;
    std::wstring name = code_page::AnsiToWide(scriptName).substr(0, kWorkNameChars);
    for (wchar_t& c : name) {
        if (c < 0x20 || wcschr(L"\\/:*?\"<>|", c) != nullptr) c = L'_';
    }
    for (size_t i = 0; i < name.size() && (name[i] == L'.' || name[i] == L' '); ++i) name[i] = L'_';
    wchar_t suffix[40];
    swprintf(suffix, 40, L"_%lu_%ld", GetCurrentProcessId(), InterlockedIncrement(&imports));
    name += suffix;
    if (!package_archive::IsSafeEntryName(name)) name.insert(0, 1, L'_');
    return code_page::WideToAnsi(name);
}

// An entry name as a path below a folder.
std::wstring RelativePath(const std::wstring& entryName) {
    std::wstring relative = entryName;
    for (wchar_t& c : relative) {
        if (c == L'/') c = L'\\';
    }
    return relative;
}

// The UI description of a "ui" entry, framed as a whole description.
bool WriteFramedDescription(const std::wstring& innerPath, const std::string& target) {
    std::string inner;
    CHandle file(CreateFileW(innerPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.IsOpen() || !ReadAllFromHandle(file.Get(), &inner)) return false;
    return ReplaceFileContent(target, ui_description::FrameDescription(inner));
}

void LogImport(const char* what, const std::string& detail) {
    if (CMainLog* log = CMainLog::Get()) log->Write("ImportPackage %s: %s", what, detail.c_str());
}

// Extracts the package into `work`, writes the new package and places the UI description. False
// when the package was not installed; `box` then names the box to show (nullptr: none).
bool InstallParts(const std::string& packagePath, const PackageParts& parts, const std::string& work,
                  const std::string& targetPackage, const std::string& targetUi,
                  const std::function<void(DWORD)>& lockedFileWait, const char** box) {
    if (!MakeFolderTree(work)) {
        *box = kBoxExtractFailed;
        return false;
    }
    const package_archive::ExtractStatus extracted = package_archive::ExtractAll(packagePath, work);
    if (extracted != package_archive::ExtractStatus::Ok) {
        LogImport(package_archive::ExtractStatusText(extracted), packagePath);
        *box = kBoxExtractFailed;
        return false;
    }
    // A package that cannot be removed is in use: the import stops without a word.
    if (!DeleteFileIfPresent(targetPackage)) return false;

    const std::wstring workWide = code_page::AnsiToWide(work);
    std::vector<package_archive::Member> members;
    for (const EntryName* entry : parts.members) {
        members.push_back({workWide + RelativePath(entry->wide), entry->wide, entry->isFolder});
    }
    if (!package_archive::WriteArchive(targetPackage, members)) {
        *box = kBoxImportFailed;
        return false;
    }

    // The old UI file may be open in another program for a while.
    for (int attempt = 0; !DeleteFileIfPresent(targetUi); ++attempt) {
        if (attempt == kMoreUiDeleteAttempts) {
            LogImport("UI file stays locked", targetUi);
            return false;
        }
        if (lockedFileWait) lockedFileWait(kUiDeletePauseMs);
        else Sleep(kUiDeletePauseMs);
    }

    if (parts.ui != nullptr) {
        const std::wstring extractedUi = workWide + RelativePath(parts.ui->wide);
        const bool placed = parts.uiIsInnerText
                                ? WriteFramedDescription(extractedUi, targetUi)
                                : MoveFileExW(extractedUi.c_str(), code_page::AnsiToWide(targetUi).c_str(),
                                              MOVEFILE_COPY_ALLOWED | MOVEFILE_REPLACE_EXISTING) != FALSE;
        if (!placed) {
            // Without its description the script cannot be configured: the import failed.
            DeleteFileIfPresent(targetUi);
            *box = kBoxImportFailed;
            return false;
        }
    }
    return true;
}

}  // namespace

void CScriptManager::ReloadScriptListLocked() {
    std::vector<ScriptInfo> before;
    before.swap(scripts_);
    LoadScriptList();
    for (ScriptInfo& script : scripts_) {
        for (const ScriptInfo& old : before) {
            if (old.UUID != script.UUID) continue;
            script.updateAvailable = old.updateAvailable;
            script.unavailable = old.unavailable;
            script.newVersion = old.newVersion;
            script.downloadUrl = old.downloadUrl;
            break;
        }
    }
}

bool CScriptManager::ImportPackage(const std::string& packagePath, const std::string& scriptName,
                                   const std::string& uuid, int type, bool isUpdate, int serviceId,
                                   const std::string& version) {
    const char* box = nullptr;
    const bool result = ImportPackageLocked(packagePath, scriptName, uuid, type, isUpdate, serviceId, version, &box);
    if (box != nullptr) ShowImportError(box);
    return result;
}

bool CScriptManager::ImportPackageLocked(const std::string& packagePath, const std::string& scriptName,
                                         const std::string& uuid, int type, bool isUpdate, int serviceId,
                                         const std::string& version, const char** box) {
    CStoreProcessLock processLock(listFile_.path());
    MakeFolderTree(localScriptDir_);
    const std::string folder = PackageFolderOf(type);
    const std::string targetPackage = folder + uuid + ".kzsp";
    const std::string targetUi = folder + uuid + ".uip";

    // With an update and no package, only the record changes (a rename, the version).
    bool installed = false;
    if (!packagePath.empty()) {
        std::vector<EntryName> entries;
        package_archive::ListEntries(packagePath, &entries);
        const PackageParts parts = Classify(entries);
        if (parts.script == nullptr) {
            LogImport("no script file in", packagePath);
            *box = kBoxNotAPackage;
            return false;
        }
        MakeFolderTree(folder);
        const std::string work = programDir_ + "temp\\" + WorkFolderName(scriptName) + "\\";
        installed = InstallParts(packagePath, parts, work, targetPackage, targetUi, lockedFileWait_, box);
        RemoveFolderTree(work);
        if (!installed) return false;
    }

    if (isUpdate) {
        // Every saved copy of the description (run configurations, tasks) takes the new one and
        // keeps its values.
        std::vector<std::string> savedUiFiles;
        std::vector<std::string> names;
        GetRunConfigNames(uuid, names);
        for (const std::string& name : names) savedUiFiles.push_back(GetRunConfigUiPath(uuid, name));
        TaskStore().CollectTaskUiFiles(uuid, savedUiFiles);
        MergeUIConfig(targetUi, savedUiFiles);
    }

    ScriptInfo added;
    {
        Lock list(listLock_);
        ReloadScriptListLocked();
        ScriptInfo* record = FindByUuidLocked(uuid);
        if (isUpdate && record != nullptr) {
            if (!packagePath.empty()) record->FileName = uuid;
            record->ScriptName = scriptName;
            record->updateAvailable = false;
            record->Version = version.empty() ? record->newVersion : version;
            record->newVersion.clear();
        } else if (installed) {
            // A new script (or an update whose record another process removed meanwhile: the
            // installed package must not be left without its record). One record per UUID.
            ScriptInfo script;
            script.ScriptName = scriptName;
            script.FileName = uuid;
            script.UUID = uuid;
            script.Type = type;
            script.WebID = serviceId;
            script.Version = version;
            if (record != nullptr) *record = script;
            else scripts_.push_back(script);
            added = script;
        } else {
            return false;  // nothing installed and nothing to update
        }
        SerializationImp();
    }
    if (!added.UUID.empty()) CAddDelScriptThread::Start(added, kScriptNoticeAdded);
    PostToController(kScriptListChanged);
    return installed || packagePath.empty();
}

bool CScriptManager::DeleteScript(const std::string& uuid) {
    bool found = false;
    {
        CStoreProcessLock processLock(listFile_.path());
        Lock list(listLock_);
        ReloadScriptListLocked();
        for (auto record = scripts_.begin(); record != scripts_.end(); ++record) {
            if (record->UUID != uuid) continue;
            found = true;
            // A package that cannot be removed keeps its script in the list.
            if (DeletePackageFiles(record->FileName, record->Type)) {
                CAddDelScriptThread::Start(*record, kScriptNoticeDeleted);
                scripts_.erase(record);
                PostToController(kScriptListChanged);
                SerializationImp();
            }
            break;
        }
    }
    // The run configurations go in any case; the table is saved with its next change.
    Lock config(configLock_);
    const auto entries = runConfigs_.find(uuid);
    if (entries != runConfigs_.end()) {
        for (const RunConfig& entry : entries->second) DeleteFileIfPresent(localScriptDir_ + uuid + entry.filename + ".uip");
        runConfigs_.erase(entries);
    }
    return found;
}
