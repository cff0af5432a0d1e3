// CScriptManager: the process-wide store of installed automation scripts, their named run
// configurations and the three list indexes the script dialogs remember.
//
// Files, all under the program folder, enciphered with the store cipher (scripts/store_file.h):
//   config\Script.cfg     the installed scripts, in list order
//   config\Scriptcfg.cfg  the run configurations of each script
//   config\ScriptData.cfg the three setting indexes
// Packages live in one of two folders: localScriptDir (program folder + "Script\") for local
// scripts, userScriptDir (ProgramData + "\Fennix\", hidden) for all others.
//
// Texts are bytes of the ANSI code page. Lookups compare texts byte for byte, case-sensitive.
// Two re-entrant locks: the list lock (scripts) and the configuration lock (run configurations);
// a thread that needs both takes the list lock first.
//
// Between processes: every program of the folder may run the store at once. Installing and
// removing scripts (ImportPackage, DeleteScript) hold the store's named process lock
// (scripts/store_process_lock.h) from the first file they touch to the save, and read the list
// file again under it before changing the list, so two processes that install at the same time
// both end up in the file. Other changes save this process's list as it is.
//
// The members are defined in several files: script_manager.cpp (construction, paths, load and
// save, lookups), script_versions.cpp (version comparison, update flags, market verdicts),
// run_configs.cpp (run configurations), script_import.cpp (ImportPackage, DeleteScript) and the
// update check against the script service (CheckScriptUpdat, VerifyScriptOnService,
// StartMarketVersionCheck).
#pragma once

#include <windows.h>

#include <functional>
#include <mutex>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "protocol/script_info.h"  // ScriptInfo, ScriptType: shared with the phone connection
#include "scripts/market_record.h"
#include "scripts/store_file.h"

class CTaskManager;
class MarketDownloadStore;

// One named run configuration of a script.
struct RunConfig {
    std::string name;              // unique within the script
    std::string filename;          // the part of the UI file name after the script identifier
    std::set<std::string> device;  // device identifiers, ascending byte order
};

// A dotted version: the first four pieces as decimal numbers, missing pieces 0.
struct VersionNumber {
    long long a = 0, b = 0, c = 0, d = 0;

    // Splits at '.', drops empty pieces, reads the leading digits of the first four pieces
    // (a piece without leading digits reads as 0); pieces after the fourth are ignored.
    static VersionNumber Parse(const std::string& text);
    // True when, at the first of a, b, c, d that differs, this one is larger.
    bool IsNewerThan(const VersionNumber& other) const;
};
// `candidate` is strictly newer than `installed` (equal versions are not newer).
bool IsVersionNewer(const std::string& candidate, const std::string& installed);

// A new text on every call: 36 characters, usable inside a file name (a GUID's text form
// without braces, upper-case hexadecimal and hyphens).
std::string NewIdentifier();

// The folder for packages of non-local scripts: the environment variable ProgramData (else
// ALLUSERSPROFILE, else nothing) followed by "\Fennix\".
std::string DefaultUserScriptDir();

class CScriptManager {
public:
    // The store of the running program (programDir = ProgramDir()); created and loaded on the
    // first call, lives until the process ends.
    static CScriptManager& GetInstance();

    // A store on the given folders (both ending in a backslash): computes the paths, creates
    // userScriptDir when missing and marks it hidden, then loads the three files. Tests build
    // their own instances in a scratch folder this way.
    explicit CScriptManager(const std::string& programDir,
                            const std::string& userScriptDir = DefaultUserScriptDir());
    CScriptManager(const CScriptManager&) = delete;
    CScriptManager& operator=(const CScriptManager&) = delete;

    // The task store and the market store this store works with; by default the process-wide
    // ones (GetInstance), which are reached only when first needed. Tests attach their own.
    void AttachTaskStore(CTaskManager* tasks) { taskStore_ = tasks; }
    void AttachMarketStore(MarketDownloadStore* market) { marketStore_ = market; }
    CTaskManager& TaskStore();
    MarketDownloadStore& MarketStore();

    // ---- files -------------------------------------------------------------------------------
    // Loads the list file, then the run configurations, then the indexes (list, then
    // configuration lock). Used by the constructor.
    void DeserializationImp();
    // Writes the list file, then SaveRunConfigs, then SaveSettingIndexes; true when the list
    // file was written (or, for an empty list, removed).
    bool SerializationImp();
    // Writes config\Scriptcfg.cfg from the run-configuration table.
    bool SaveRunConfigs();
    // Writes config\ScriptData.cfg from the three indexes.
    bool SaveSettingIndexes();

    // ---- lookups (list lock) -------------------------------------------------------------------
    // Copies the whole record of `uuid`; false when there is none.
    bool FindScript(const std::string& uuid, ScriptInfo& info);
    // "" when absent.
    std::string GetScriptName(const std::string& uuid);
    // The script's WebID; 0 (not -1) when absent.
    int GetWebId(const std::string& uuid);
    // false when absent.
    bool IsUpdateAvailable(const std::string& uuid);
    // No script has this UUID.
    bool IsUuidFree(const std::string& uuid);
    // The names of every script whose name differs from `name`, in list order.
    void GetOtherScriptNames(const std::string& name, std::vector<std::string>& names);
    // Package path and UI path (as GetPackageUiPath with the same parts); false when absent.
    bool GetScriptFilePaths(const std::string& uuid, const std::string& part1, const std::string& part2,
                            std::string& packagePath, std::string& uiPath);
    // Package folder + FileName + part1 + part2 + ".uip"; "" when absent. Empty parts give the
    // package UI file.
    std::string GetPackageUiPath(const std::string& uuid, const std::string& part1 = std::string(),
                                 const std::string& part2 = std::string());
    // A copy of the whole list, in list order (for the dialogs).
    std::vector<ScriptInfo> GetScriptList();

    // Deletes the package file of `fileName` in the folder of `type` when it exists and, only
    // when that worked or there was none, its package UI file. True when both are gone.
    bool DeletePackageFiles(const std::string& fileName, int type);

    // Installs a ".kzsp" package (or, as an update without a package, renames the script and
    // takes the version; true when the script exists). True when the package was installed.
    // A refused package shows one of the system boxes "kzsp文件不合法", "解压kzsp文件失败",
    // "导入kzsp失败" (on the calling thread, after the store's process lock is released).
    // Holds the store's process lock throughout and the list lock only while the record changes,
    // so lookups of other threads do not wait for an extraction. See scripts/script_import.cpp.
    bool ImportPackage(const std::string& packagePath, const std::string& scriptName, const std::string& uuid,
                       int type, bool isUpdate, int serviceId, const std::string& version);
    // Removes the script with its package files and its run configurations; true when found.
    bool DeleteScript(const std::string& uuid);
    // The pause between attempts to replace a package UI file that another program holds open
    // (1 s by default; ImportPackage tries 100 more times). Tests put a hand clock here.
    void SetLockedFileWait(std::function<void(DWORD milliseconds)> wait) {
        lockedFileWait_ = std::move(wait);
    }

    // ---- run configurations (configuration lock) --------------------------------------------------
    // Adds an entry `name` with a fresh file name and copies the package UI file to its UI path;
    // then saves the table. Nothing happens for an unknown script.
    void AddRunConfig(const std::string& scriptId, const std::string& name);
    // Removes the first entry `name` with its UI file; then saves the table.
    void DeleteRunConfig(const std::string& scriptId, const std::string& name);
    // Renames the first entry `oldName`; not saved (the caller saves).
    void RenameRunConfig(const std::string& scriptId, const std::string& oldName, const std::string& newName);
    // Number of entries; 0 when the script has none.
    int GetRunConfigCount(const std::string& scriptId);
    // Names in entry order.
    void GetRunConfigNames(const std::string& scriptId, std::vector<std::string>& names);
    // localScriptDir + scriptId + the entry's filename + ".uip"; "" when not found.
    std::string GetRunConfigUiPath(const std::string& scriptId, const std::string& name);
    // Copies the entry's device set (left unchanged when not found).
    void GetRunConfigDevices(const std::string& scriptId, const std::string& name,
                             std::set<std::string>& devices);
    // Replaces the entry's device set, then saves the table.
    void SetRunConfigDevices(const std::string& scriptId, const std::string& name,
                             const std::set<std::string>& devices);
    // Adds the devices of every entry whose name differs from `name` (of every entry when
    // `name` is empty).
    void CollectOtherConfigDevices(const std::string& scriptId, const std::string& name,
                                   std::set<std::string>& devices);
    // Name of the first entry whose set holds the device; "" when none.
    std::string FindRunConfigOfDevice(const std::string& scriptId, const std::string& deviceId);

    // ---- update flags (list lock) --------------------------------------------------------------------
    // When `address` is not empty: the first script with this WebID gets updateAvailable,
    // downloadUrl = address, newVersion = version.
    void MarkUpdate(int serviceId, const std::string& address, const std::string& version);
    // The first script with this WebID: updateAvailable = version newer than its Version,
    // downloadUrl = address.
    void SetUpdateInfo(int serviceId, const std::string& version, const std::string& address);
    // False for a negative id. With a script of this WebID: uuid = its UUID, result = version
    // newer than its Version. Without one: true.
    bool IsNewerThanInstalled(int serviceId, const std::string& version, std::string& uuid);
    // The first script with this WebID: updateAvailable cleared, unavailable set, its package
    // files deleted.
    void MarkUnavailable(int serviceId);
    // For every record and every script whose WebID is the record's id: unavailable, newVersion,
    // updateAvailable and downloadUrl from the record.
    void ApplyMarketInfo(const std::vector<MarketRecord>& records);

    // ---- the script service (run on worker threads) ---------------------------------------------
    // Starts the market version check for the WebIDs of the market scripts; false when there is
    // nothing to check or no start-script window is open.
    bool StartMarketVersionCheck(HWND window);
    // Whether the service still offers the script (local scripts without an id: true).
    bool VerifyScriptOnService(const std::string& uuid);
    // The update check of all scripts with a service id.
    void CheckScriptUpdat();

    // ---- paths ------------------------------------------------------------------------------------
    const std::string& programDir() const { return programDir_; }
    const std::string& localScriptDir() const { return localScriptDir_; }  // programDir + "Script\"
    const std::string& userScriptDir() const { return userScriptDir_; }
    // userScriptDir for every type but Local.
    const std::string& PackageFolderOf(int type) const;

    // The dialogs read and write these directly and then call SaveSettingIndexes. Only the UI
    // thread touches them.
    int ExecSettingIndex = 0;
    int SortSettingIndex = 0;
    int RunSettingIndex = 0;

private:
    // The record with this UUID / the first with this WebID, or null. Caller holds the list lock.
    ScriptInfo* FindByUuidLocked(const std::string& uuid);
    ScriptInfo* FindByWebIdLocked(int serviceId);
    // The entry `name` of the script, or null. Caller holds the configuration lock.
    RunConfig* FindRunConfigLocked(const std::string& scriptId, const std::string& name);

    void LoadScriptList();
    // ImportPackage under the store's process lock; `box` receives the text of the box to show
    // after the lock is released (untouched when there is none).
    bool ImportPackageLocked(const std::string& packagePath, const std::string& scriptName, const std::string& uuid,
                             int type, bool isUpdate, int serviceId, const std::string& version, const char** box);
    // Reads the list file again (another process may have changed it), keeping the fields that
    // are not persisted by UUID. Caller holds the list lock and the store's process lock
    // (scripts/store_process_lock.h).
    void ReloadScriptListLocked();
    void LoadRunConfigs();
    void LoadSettingIndexes();

    std::string programDir_;      // ends in a backslash
    std::string localScriptDir_;  // programDir_ + "Script\"
    std::string userScriptDir_;   // ends in a backslash

    CStoreFile listFile_;    // config\Script.cfg
    CStoreFile configFile_;  // config\Scriptcfg.cfg
    CStoreFile indexFile_;   // config\ScriptData.cfg

    std::recursive_mutex listLock_;    // guards scripts_
    std::recursive_mutex configLock_;  // guards runConfigs_
    std::mutex indexFileLock_;         // one save of indexFile_ at a time (the indexes are unlocked)
    std::vector<ScriptInfo> scripts_;
    // Script identifier (UUID) -> its entries in insertion order.
    std::map<std::string, std::vector<RunConfig>> runConfigs_;

    std::function<void(DWORD)> lockedFileWait_;  // empty: Sleep

    CTaskManager* taskStore_ = nullptr;           // borrowed; null: CTaskManager::GetInstance()
    MarketDownloadStore* marketStore_ = nullptr;  // borrowed; null: MarketDownloadStore::GetInstance()
};
