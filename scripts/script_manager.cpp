// CScriptManager: construction, paths, the three store files and the lookups of the script list.
#include "scripts/script_manager.h"

#include <objbase.h>

#include <cstdio>

#include "common/file_io.h"
#include "common/folder_tree.h"
#include "common/launch_params.h"
#include "common/program_dir.h"
#include "scripts/market_download_store.h"
#include "scripts/task_manager.h"
#include "ui/code_page.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// GetEnvironmentVariableA returns 0 for a missing variable and the needed size, larger than the
// buffer, for a value that does not fit; both give an empty text.
std::string EnvironmentText(const char* name) {
    char buffer[MAX_PATH * 2];
    const DWORD length = GetEnvironmentVariableA(name, buffer, sizeof(buffer));
    return length > 0 && length < sizeof(buffer) ? std::string(buffer, length) : std::string();
}

// An optional member: absent is fine; present with another type counts as damage (saving the
// default would lose what the file held).
template <typename Check>
bool OptionalMemberOk(const cJSON* object, const char* name, Check isRightType) {
    const cJSON* member = JsonMember(object, name);
    return member == nullptr || isRightType(member);
}

// One element of Script.cfg; false when it fails the checks (the element is skipped).
bool ReadScriptElement(const cJSON* element, ScriptInfo& info, bool& damaged) {
    const cJSON* name = JsonMember(element, "ScriptName");
    const cJSON* fileName = JsonMember(element, "FileName");
    const cJSON* uuid = JsonMember(element, "UUID");
    const cJSON* type = JsonMember(element, "Type");
    if (!cJSON_IsString(name) || !cJSON_IsString(fileName) || !cJSON_IsString(uuid) ||
        !cJSON_IsNumber(type)) {
        return false;
    }
    info.ScriptName = name->valuestring;
    info.FileName = fileName->valuestring;
    info.UUID = uuid->valuestring;
    info.Type = JsonNumberToInt(type->valuedouble);
    JsonTextIfPresent(element, "Version", info.Version);
    const cJSON* webId = JsonMember(element, "WebID");
    if (cJSON_IsNumber(webId)) info.WebID = JsonNumberToInt(webId->valuedouble);
    // Version and WebID are only taken when of the right type; a wrong type keeps the element but
    // marks the file as damaged.
    if (!OptionalMemberOk(element, "Version", cJSON_IsString) ||
        !OptionalMemberOk(element, "WebID", cJSON_IsNumber)) {
        damaged = true;
    }
    return true;
}

// One entry of a script's "info" array. Members are taken when present with their type.
RunConfig ReadRunConfigEntry(const cJSON* entry, bool& damaged) {
    RunConfig config;
    // A non-object entry still gives an empty RunConfig, which the caller adds to the script's
    // list.
    if (!cJSON_IsObject(entry)) {
        damaged = true;
        return config;
    }
    JsonTextIfPresent(entry, "name", config.name);
    JsonTextIfPresent(entry, "filename", config.filename);
    const cJSON* devices = JsonMember(entry, "device");
    if (cJSON_IsArray(devices)) {
        const cJSON* device = nullptr;
        cJSON_ArrayForEach(device, devices) {
            if (cJSON_IsString(device)) {
                config.device.insert(device->valuestring);
            } else {
                // A non-string device is left out of the set.
                damaged = true;
            }
        }
    }
    if (!OptionalMemberOk(entry, "name", cJSON_IsString) ||
        !OptionalMemberOk(entry, "filename", cJSON_IsString) ||
        !OptionalMemberOk(entry, "device", cJSON_IsArray)) {
        damaged = true;
    }
    return config;
}

// An empty array removes the file instead of writing "[]"; the result is then that of the removal.
bool SaveArrayOrRemove(CStoreFile& file, JsonPtr array) {
    if (cJSON_GetArraySize(array.get()) == 0) return file.Remove();
    return file.Save(array.get());
}

}  // namespace

// ProgramData first, ALLUSERSPROFILE when that is unset or too long; when both fail the folder
// below is relative to the root of the current drive.
std::string DefaultUserScriptDir() {
    std::string base = EnvironmentText("ProgramData");
    if (base.empty()) base = EnvironmentText("ALLUSERSPROFILE");
    return base + "\\Fennix\\";
}

std::string NewIdentifier() {
    GUID guid{};
    // The fallback fills Data1 with the low time word, Data2 with the low 16 bits of the high
    // word, Data3 with the low 16 bits of the process id and the first four bytes of Data4 with
    // the counter; the other four stay zero.
    if (FAILED(CoCreateGuid(&guid))) {
        // Without COM's generator: the time, the process and a counter still make a new text.
        static LONG counter = 0;
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        guid.Data1 = now.dwLowDateTime;
        guid.Data2 = static_cast<unsigned short>(now.dwHighDateTime);
        guid.Data3 = static_cast<unsigned short>(GetCurrentProcessId());
        const LONG count = InterlockedIncrement(&counter);
        memcpy(guid.Data4, &count, sizeof(count));
    }
    char text[40];
    // 8-4-4-4-12 upper-case hex digits without braces: 36 characters, which fits the 40-byte
    // buffer.
    std::snprintf(text, sizeof(text), "%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                  static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                  guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6],
                  guid.Data4[7]);
    return text;
}

CScriptManager& CScriptManager::GetInstance() {
    // Never destroyed: worker threads may still use it while the process ends.
    static CScriptManager* const instance = new CScriptManager(ProgramDir());
    return *instance;
}

CScriptManager::CScriptManager(const std::string& programDir, const std::string& userScriptDir)
    : programDir_(programDir),
      localScriptDir_(programDir + "Script\\"),
      userScriptDir_(userScriptDir),
      listFile_(programDir + "config\\Script.cfg", kScriptStoreKey),
      configFile_(programDir + "config\\Scriptcfg.cfg", kScriptStoreKey),
      indexFile_(programDir + "config\\ScriptData.cfg", kScriptStoreKey) {
    // The user folder is created and then marked hidden; an empty userScriptDir_ skips both.
    if (!userScriptDir_.empty()) {
        MakeFolderTree(userScriptDir_);
        const std::wstring folder = code_page::AnsiToWide(userScriptDir_);
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES)
            SetFileAttributesW(folder.c_str(), attributes | FILE_ATTRIBUTE_HIDDEN);
    }
    // Runs last, once all three file members and the folder paths are set.
    DeserializationImp();
}

CTaskManager& CScriptManager::TaskStore() {
    // A store in taskStore_ is used when set, otherwise the process-wide one; MarketStore below
    // works the same way.
    return taskStore_ ? *taskStore_ : CTaskManager::GetInstance();
}

MarketDownloadStore& CScriptManager::MarketStore() {
    return marketStore_ ? *marketStore_ : MarketDownloadStore::GetInstance();
}

const std::string& CScriptManager::PackageFolderOf(int type) const {
    // Only ScriptType::Local packages live under localScriptDir_; every other value, unknown ones
    // included, maps to userScriptDir_.
    return type == static_cast<int>(ScriptType::Local) ? localScriptDir_ : userScriptDir_;
}

// ---- files ----------------------------------------------------------------------------------------

void CScriptManager::DeserializationImp() {
    // Takes listLock_ and then configLock_, the same order SerializationImp uses through
    // SaveRunConfigs.
    Lock list(listLock_);
    LoadScriptList();
    Lock config(configLock_);
    LoadRunConfigs();
    LoadSettingIndexes();
}

void CScriptManager::LoadScriptList() {
    // Appends to scripts_ without clearing it; ReloadScriptListLocked swaps the list out first.
    listFile_.LoadArray([this](const cJSON* element, bool& damaged) {
        ScriptInfo info;
        if (!ReadScriptElement(element, info, damaged)) return false;
        scripts_.push_back(std::move(info));
        return true;
    });
}

void CScriptManager::LoadRunConfigs() {
    configFile_.LoadArray([this](const cJSON* element, bool& damaged) {
        const cJSON* scriptId = JsonMember(element, "scriptid");
        const cJSON* info = JsonMember(element, "info");
        if (!cJSON_IsString(scriptId) || !cJSON_IsArray(info)) return false;
        // A scriptid that appears twice merges its entries into one list, because operator[]
        // returns the existing vector.
        std::vector<RunConfig>& entries = runConfigs_[scriptId->valuestring];
        const cJSON* entry = nullptr;
        cJSON_ArrayForEach(entry, info) {
            entries.push_back(ReadRunConfigEntry(entry, damaged));
        }
        return true;
    });
}

void CScriptManager::LoadSettingIndexes() {
    const StoreLoadResult loaded = indexFile_.Load();
    if (!loaded.document) return;
    const cJSON* root = loaded.document.get();
    // A document that is not an object marks damage and leaves all three indexes as they are.
    if (!cJSON_IsObject(root)) {
        indexFile_.NoteDamage();
        return;
    }
    const struct {
        const char* name;
        int* value;
    } indexes[] = {{"ExecSettingIndex", &ExecSettingIndex},
                   {"SortSettingIndex", &SortSettingIndex},
                   {"RunSettingIndex", &RunSettingIndex}};
    for (const auto& index : indexes) {
        const cJSON* member = JsonMember(root, index.name);
        // A number is taken; any other present type marks damage and keeps the current value, and
        // an absent member changes nothing.
        if (cJSON_IsNumber(member)) {
            *index.value = JsonNumberToInt(member->valuedouble);
        } else if (member != nullptr) {
            indexFile_.NoteDamage();
        }
    }
}

// Rewrites Script.cfg from scripts_, then also saves the run configurations and the indexes; only
// the first write decides the result. Version is always written, empty or not.
bool CScriptManager::SerializationImp() {
    Lock list(listLock_);
    JsonPtr array(cJSON_CreateArray());
    for (const ScriptInfo& script : scripts_) {
        cJSON* object = cJSON_CreateObject();
        cJSON_AddStringToObject(object, "ScriptName", script.ScriptName.c_str());
        cJSON_AddStringToObject(object, "FileName", script.FileName.c_str());
        cJSON_AddStringToObject(object, "UUID", script.UUID.c_str());
        cJSON_AddNumberToObject(object, "Type", script.Type);
        cJSON_AddStringToObject(object, "Version", script.Version.c_str());
        cJSON_AddNumberToObject(object, "WebID", script.WebID);
        cJSON_AddItemToArray(array.get(), object);
    }
    const bool written = SaveArrayOrRemove(listFile_, std::move(array));
    SaveRunConfigs();
    SaveSettingIndexes();
    return written;
}

bool CScriptManager::SaveRunConfigs() {
    Lock config(configLock_);
    JsonPtr array(cJSON_CreateArray());
    for (const auto& script : runConfigs_) {
        cJSON* object = cJSON_CreateObject();
        cJSON_AddStringToObject(object, "scriptid", script.first.c_str());
        cJSON* info = cJSON_AddArrayToObject(object, "info");
        for (const RunConfig& entry : script.second) {
            cJSON* item = cJSON_CreateObject();
            cJSON_AddStringToObject(item, "name", entry.name.c_str());
            cJSON_AddStringToObject(item, "filename", entry.filename.c_str());
            cJSON* devices = cJSON_AddArrayToObject(item, "device");
            for (const std::string& device : entry.device)
                cJSON_AddItemToArray(devices, cJSON_CreateString(device.c_str()));
            cJSON_AddItemToArray(info, item);
        }
        cJSON_AddItemToArray(array.get(), object);
    }
    return SaveArrayOrRemove(configFile_, std::move(array));
}

bool CScriptManager::SaveSettingIndexes() {
    // The UI thread and a saving worker may both get here.
    std::lock_guard<std::mutex> saving(indexFileLock_);
    JsonPtr object(cJSON_CreateObject());
    cJSON_AddNumberToObject(object.get(), "ExecSettingIndex", ExecSettingIndex);
    cJSON_AddNumberToObject(object.get(), "SortSettingIndex", SortSettingIndex);
    cJSON_AddNumberToObject(object.get(), "RunSettingIndex", RunSettingIndex);
    return indexFile_.Save(object.get());
}

// ---- lookups ------------------------------------------------------------------------------------

ScriptInfo* CScriptManager::FindByUuidLocked(const std::string& uuid) {
    // The caller must hold listLock_; the first record with the UUID wins.
    for (ScriptInfo& script : scripts_) {
        if (script.UUID == uuid) return &script;
    }
    return nullptr;
}

// No id is excluded: asking for 0 returns the first script stored with WebID 0.
ScriptInfo* CScriptManager::FindByWebIdLocked(int serviceId) {
    for (ScriptInfo& script : scripts_) {
        if (script.WebID == serviceId) return &script;
    }
    return nullptr;
}

bool CScriptManager::FindScript(const std::string& uuid, ScriptInfo& info) {
    Lock list(listLock_);
    const ScriptInfo* script = FindByUuidLocked(uuid);
    // info stays as passed in when the UUID is unknown.
    if (script) info = *script;
    return script != nullptr;
}

std::string CScriptManager::GetScriptName(const std::string& uuid) {
    Lock list(listLock_);
    const ScriptInfo* script = FindByUuidLocked(uuid);
    return script ? script->ScriptName : std::string();
}

int CScriptManager::GetWebId(const std::string& uuid) {
    Lock list(listLock_);
    const ScriptInfo* script = FindByUuidLocked(uuid);
    return script ? script->WebID : 0;
}

bool CScriptManager::IsUpdateAvailable(const std::string& uuid) {
    Lock list(listLock_);
    const ScriptInfo* script = FindByUuidLocked(uuid);
    return script && script->updateAvailable;
}

bool CScriptManager::IsUuidFree(const std::string& uuid) {
    Lock list(listLock_);
    return FindByUuidLocked(uuid) == nullptr;
}

void CScriptManager::GetOtherScriptNames(const std::string& name, std::vector<std::string>& names) {
    Lock list(listLock_);
    for (const ScriptInfo& script : scripts_) {
        // Every script whose name differs, duplicates kept, appended to names without clearing.
        if (script.ScriptName != name) names.push_back(script.ScriptName);
    }
}

bool CScriptManager::GetScriptFilePaths(const std::string& uuid, const std::string& part1,
                                        const std::string& part2, std::string& packagePath,
                                        std::string& uiPath) {
    Lock list(listLock_);
    const ScriptInfo* script = FindByUuidLocked(uuid);
    if (!script) return false;
    const std::string& folder = PackageFolderOf(script->Type);
    packagePath = folder + script->FileName + ".kzsp";
    // Both paths come from FileName, not UUID: FileName "abc" of a non-local script with parts "x"
    // and "y" gives userScriptDir_ + "abc.kzsp" and userScriptDir_ + "abcxy.uip".
    uiPath = folder + script->FileName + part1 + part2 + ".uip";
    return true;
}

std::string CScriptManager::GetPackageUiPath(const std::string& uuid, const std::string& part1,
                                             const std::string& part2) {
    std::string packagePath, uiPath;
    // Empty when the UUID is not in the list.
    return GetScriptFilePaths(uuid, part1, part2, packagePath, uiPath) ? uiPath : std::string();
}

std::vector<ScriptInfo> CScriptManager::GetScriptList() {
    Lock list(listLock_);
    // A copy taken under listLock_, so the caller may keep it while the list changes.
    return scripts_;
}

bool CScriptManager::DeletePackageFiles(const std::string& fileName, int type) {
    const std::string base = PackageFolderOf(type) + fileName;
    // When the package cannot be deleted the UI file is not tried and the result is false.
    return DeleteFileIfPresent(base + ".kzsp") && DeleteFileIfPresent(base + ".uip");
}
