// CScriptManager: the named run configurations of each script and their UI files. Every entry has
// its own copy of the script's UI file, localScriptDir + script id + entry filename + ".uip", in
// which the start-script dialog keeps the values the user chose for that configuration.
#include "scripts/script_manager.h"

#include "common/folder_tree.h"
#include "ui/code_page.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// A file name drawn for a new entry is drawn again while its UI file exists, this many times.
constexpr int kMoreFileNameDraws = 10;

// Any attributes at all, a folder's included, count as present; the ANSI path is widened before
// the wide API is asked.
bool FileExists(const std::string& path) {
    return GetFileAttributesW(code_page::AnsiToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void DeleteFileAnsi(const std::string& path) {
    DeleteFileW(code_page::AnsiToWide(path).c_str());
}

}  // namespace

// The caller must hold configLock_. The pointer goes into the script's vector and stays valid only
// until that vector gains or loses an entry; null for an unknown script or name.
RunConfig* CScriptManager::FindRunConfigLocked(const std::string& scriptId, const std::string& name) {
    const auto script = runConfigs_.find(scriptId);
    if (script == runConfigs_.end()) return nullptr;
    for (RunConfig& entry : script->second) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

// Returns silently when the script is unknown or the name is taken. Only the table change happens
// under configLock_; the folder, the copy of the package's UI file and the save come after the
// lock is released.
void CScriptManager::AddRunConfig(const std::string& scriptId, const std::string& name) {
    const std::string packageUi = GetPackageUiPath(scriptId);
    if (packageUi.empty()) return;  // no such script
    std::string uiPath;
    {
        Lock config(configLock_);
        // Names are unique within a script: a second entry of one name could never be found.
        if (FindRunConfigLocked(scriptId, name)) return;
        RunConfig entry;
        entry.name = name;
        entry.filename = NewIdentifier();
        // At most 1 + kMoreFileNameDraws = 11 identifiers are tried. If the eleventh still
        // collides it is kept anyway, and the copy below then leaves the existing file as it is.
        for (int draw = 0;
             draw < kMoreFileNameDraws && FileExists(localScriptDir_ + scriptId + entry.filename + ".uip");
             ++draw) {
            entry.filename = NewIdentifier();
        }
        // The script id and the entry filename are joined with no separator, e.g. localScriptDir_
        // + "S1" + "F2" + ".uip" gives "...Script\S1F2.uip".
        uiPath = localScriptDir_ + scriptId + entry.filename + ".uip";
        runConfigs_[scriptId].push_back(std::move(entry));
    }
    MakeFolderTree(localScriptDir_);
    // Never over an existing file: that one belongs to somebody else.
    CopyFileW(code_page::AnsiToWide(packageUi).c_str(), code_page::AnsiToWide(uiPath).c_str(), TRUE);
    // SaveRunConfigs takes configLock_ again by itself.
    SaveRunConfigs();
}

// An unknown script returns without saving; an unknown name changes nothing but still saves the
// table.
void CScriptManager::DeleteRunConfig(const std::string& scriptId, const std::string& name) {
    {
        Lock config(configLock_);
        const auto script = runConfigs_.find(scriptId);
        if (script == runConfigs_.end()) return;
        std::vector<RunConfig>& entries = script->second;
        for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
            if (entry->name != name) continue;
            DeleteFileAnsi(localScriptDir_ + scriptId + entry->filename + ".uip");
            // The break is required: erase invalidates entry, so the loop must not advance it.
            // Names are unique, so at most one entry matches.
            entries.erase(entry);
            break;
        }
    }
    SaveRunConfigs();
}

// Nothing is saved here; the new name reaches the file with the next save. A rename to a taken
// name or of an unknown name does nothing, and the entry keeps its UI file, whose name does not
// depend on the entry's name.
void CScriptManager::RenameRunConfig(const std::string& scriptId, const std::string& oldName,
                                     const std::string& newName) {
    Lock config(configLock_);
    if (oldName != newName && FindRunConfigLocked(scriptId, newName)) return;  // names stay unique
    RunConfig* entry = FindRunConfigLocked(scriptId, oldName);
    if (entry) entry->name = newName;
}

int CScriptManager::GetRunConfigCount(const std::string& scriptId) {
    Lock config(configLock_);
    const auto script = runConfigs_.find(scriptId);
    return script == runConfigs_.end() ? 0 : static_cast<int>(script->second.size());
}

// Appends to names without clearing it first.
void CScriptManager::GetRunConfigNames(const std::string& scriptId, std::vector<std::string>& names) {
    Lock config(configLock_);
    const auto script = runConfigs_.find(scriptId);
    if (script == runConfigs_.end()) return;
    for (const RunConfig& entry : script->second) names.push_back(entry.name);
}

std::string CScriptManager::GetRunConfigUiPath(const std::string& scriptId, const std::string& name) {
    Lock config(configLock_);
    const RunConfig* entry = FindRunConfigLocked(scriptId, name);
    return entry ? localScriptDir_ + scriptId + entry->filename + ".uip" : std::string();
}

// devices is replaced only when the entry exists; otherwise it stays as passed in.
void CScriptManager::GetRunConfigDevices(const std::string& scriptId, const std::string& name,
                                         std::set<std::string>& devices) {
    Lock config(configLock_);
    const RunConfig* entry = FindRunConfigLocked(scriptId, name);
    if (entry) devices = entry->device;
}

void CScriptManager::SetRunConfigDevices(const std::string& scriptId, const std::string& name,
                                         const std::set<std::string>& devices) {
    Lock config(configLock_);
    RunConfig* entry = FindRunConfigLocked(scriptId, name);
    if (!entry) return;
    entry->device = devices;
    SaveRunConfigs();
}

// An empty name gathers the devices of every entry, any other name those of all the other entries;
// devices is added to, not cleared.
void CScriptManager::CollectOtherConfigDevices(const std::string& scriptId, const std::string& name,
                                               std::set<std::string>& devices) {
    Lock config(configLock_);
    const auto script = runConfigs_.find(scriptId);
    if (script == runConfigs_.end()) return;
    for (const RunConfig& entry : script->second) {
        if (name.empty() || entry.name != name) devices.insert(entry.device.begin(), entry.device.end());
    }
}

// The first entry, in list order, that holds the device; empty when none does.
std::string CScriptManager::FindRunConfigOfDevice(const std::string& scriptId, const std::string& deviceId) {
    Lock config(configLock_);
    const auto script = runConfigs_.find(scriptId);
    if (script == runConfigs_.end()) return std::string();
    for (const RunConfig& entry : script->second) {
        if (entry.device.count(deviceId)) return entry.name;
    }
    return std::string();
}
