/*
 * Keeps one market record per script id in a map, loaded from and saved to a single JSON array
 * file, and shares it between the install workers, the version merge and the permission check
 * under one re-entrant lock. Load reads each element through ReadMarketElement, which tolerates
 * mistyped members. Remove and MarkInstalled end in Save, which rewrites the whole file from the
 * map. ApplyServiceList merges service answers without saving and passes the list on to the script
 * store after the lock is released.
 */
#include "scripts/market_download_store.h"

#include "common/launch_params.h"
#include "common/program_dir.h"
#include "scripts/script_manager.h"
#include "scripts/service_requests.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The phones value that lets every account run a script.
constexpr const char kEverybody[] = "全部";

std::string JoinWithCommas(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) {
        if (!text.empty()) text += ',';
        text += item;
    }
    return text;
}

// One element of the file; false when it has no id (such an element cannot be kept).
bool ReadMarketElement(const cJSON* element, MarketRecord& record, bool& damaged) {
    if (!JsonTextIfPresent(element, "ScriptId", record.scriptId)) return false;
    // Member pointers let one loop fill every text field, and the file's "ScriptVersion" fills
    // installedVersion. Names match without case, so the lower-case names that Save writes read
    // back here.
    const struct {
        const char* name;
        std::string MarketRecord::*field;
    } texts[] = {{"ScriptName", &MarketRecord::scriptName},
                 {"ScriptIntroduce", &MarketRecord::introduce},
                 {"Author", &MarketRecord::author},
                 {"ScriptVersion", &MarketRecord::installedVersion},
                 {"ScriptResolution", &MarketRecord::resolution},
                 {"DownLoadUrl", &MarketRecord::downloadUrl},
                 {"ScriptSize", &MarketRecord::size},
                 {"LastUpdateDate", &MarketRecord::lastUpdateDate},
                 {"Phones", &MarketRecord::phones},
                 {"UUID", &MarketRecord::uuid}};
    for (const auto& text : texts) {
        const cJSON* member = JsonMember(element, text.name);
        if (cJSON_IsString(member)) {
            record.*text.field = member->valuestring;
        } else if (member != nullptr) {
            damaged = true;
        }
    }
    const cJSON* platformType = JsonMember(element, "PlatformType");
    if (cJSON_IsNumber(platformType)) {
        record.platformType = JsonNumberToInt(platformType->valuedouble);
    } else if (platformType != nullptr) {
        damaged = true;
    }
    const cJSON* isDel = JsonMember(element, "IsDel");
    if (cJSON_IsNumber(isDel)) {
        // Only the exact number 1 counts as deleted; 0, 2 or 0.5 do not.
        record.deleted = isDel->valuedouble == 1;
    } else if (isDel != nullptr) {
        damaged = true;
    }
    // Every loaded record starts as current, and ApplyServiceList changes that once the service
    // answers.
    record.status = market_status::kInstalledCurrent;
    return true;
}

}  // namespace

MarketDownloadStore& MarketDownloadStore::GetInstance() {
    // Never destroyed: worker threads may still use it while the process ends.
    static MarketDownloadStore* const instance =
        new MarketDownloadStore(ProgramDir(), CScriptManager::GetInstance());
    return *instance;
}

MarketDownloadStore::MarketDownloadStore(const std::string& programDir, CScriptManager& scripts,
                                         AccountSource account)
    : scripts_(scripts),
      account_(std::move(account)),
      file_(programDir + "config\\marketdownload.cfg", std::string()) {
    Load();
    // An empty list asks for every id just loaded, so the load must come first.
    StartVersionCheck(std::vector<std::string>());
}

std::string MarketDownloadStore::Account() const {
    return account_ ? account_() : CurrentAccount();
}

void MarketDownloadStore::Load() {
    Lock lock(lock_);
    // Elements without an id are dropped; when two elements share an id, the later one replaces
    // the earlier.
    file_.LoadArray([this](const cJSON* element, bool& damaged) {
        MarketRecord record;
        if (!ReadMarketElement(element, record, damaged)) return false;
        records_[record.scriptId] = std::move(record);
        return true;
    });
}

bool MarketDownloadStore::Find(const std::string& scriptId, MarketRecord& record) {
    Lock lock(lock_);
    const auto found = records_.find(scriptId);
    if (found == records_.end()) return false;
    record = found->second;
    return true;
}

bool MarketDownloadStore::Contains(const std::string& scriptId) {
    Lock lock(lock_);
    return records_.count(scriptId) != 0;
}

bool MarketDownloadStore::IsNewer(const std::string& scriptId, const std::string& version) {
    Lock lock(lock_);
    const auto found = records_.find(scriptId);
    return found != records_.end() && IsVersionNewer(version, found->second.installedVersion);
}

bool MarketDownloadStore::Save() {
    Lock lock(lock_);
    // latestVersion, status and the download count are not written, so after a reload they start
    // from their defaults until the service answers again.
    const std::string author = Account();
    JsonPtr array(cJSON_CreateArray());
    for (const auto& entry : records_) {
        const MarketRecord& record = entry.second;
        if (record.scriptId.empty()) continue;
        cJSON* object = cJSON_CreateObject();
        cJSON_AddStringToObject(object, "scriptid", record.scriptId.c_str());
        cJSON_AddStringToObject(object, "scriptname", record.scriptName.c_str());
        cJSON_AddStringToObject(object, "scriptversion", record.installedVersion.c_str());
        cJSON_AddStringToObject(object, "scriptintroduce", record.introduce.c_str());
        cJSON_AddStringToObject(object, "scriptsize", record.size.c_str());
        cJSON_AddStringToObject(object, "LastUpdateDate", record.lastUpdateDate.c_str());
        cJSON_AddStringToObject(object, "scriptresolution", record.resolution.c_str());
        cJSON_AddStringToObject(object, "phones", record.phones.c_str());
        cJSON_AddStringToObject(object, "downloadurl", record.downloadUrl.c_str());
        // The file names the account that installed the script as its author.
        cJSON_AddStringToObject(object, "author", author.c_str());
        cJSON_AddStringToObject(object, "UUID", record.uuid.c_str());
        cJSON_AddNumberToObject(object, "platformtype", record.platformType);
        cJSON_AddNumberToObject(object, "IsDel", record.deleted ? 1 : 0);
        cJSON_AddItemToArray(array.get(), object);
    }
    // When the map is empty, or holds only records with an empty id, the file is removed instead
    // of written as an empty array.
    if (cJSON_GetArraySize(array.get()) == 0) return file_.Remove();
    return file_.Save(array.get());
}

void MarketDownloadStore::Remove(const std::string& scriptId) {
    Lock lock(lock_);
    // Saves only when a record was erased, so removing an unknown id leaves the file untouched;
    // Save takes the same re-entrant lock again.
    if (records_.erase(scriptId) != 0) Save();
}

void MarketDownloadStore::MarkInstalled(const MarketRecord& record) {
    // Checked before locking: a record without a uuid is neither merged nor saved.
    if (record.uuid.empty()) return;
    Lock lock(lock_);
    const auto found = records_.find(record.scriptId);
    if (found != records_.end()) {
        MarketRecord& stored = found->second;
        // An existing record keeps the uuid first stored and its update state, whatever the caller
        // passes in.
        const std::string uuid = stored.uuid;
        const uint8_t status = stored.status;
        stored = record;
        stored.uuid = uuid;
        stored.status = status;
    } else {
        MarketRecord added = record;
        added.status = market_status::kInstalledCurrent;
        records_[record.scriptId] = std::move(added);
    }
    Save();
}

void MarketDownloadStore::ApplyServiceList(const std::vector<MarketRecord>& serviceRecords, bool force) {
    bool anyChanged = false;
    {
        Lock lock(lock_);
        for (const MarketRecord& service : serviceRecords) {
            // operator[] adds a default record for an id the store did not have, so the service
            // list can add records here.
            MarketRecord& stored = records_[service.scriptId];
            stored.latestVersion = service.latestVersion;
            // IsNewer locks again, which the re-entrant mutex allows. Example: installed "1.0" and
            // service "1.2" with the offered bit clear give newer true against offered false, so
            // the status is rewritten.
            const bool newer = IsNewer(service.scriptId, service.latestVersion);
            const bool offered = (stored.status & market_status::kNewerOffered) != 0;
            // A repeated, identical answer changes nothing here, and without force it is not
            // passed on either.
            if (stored.deleted != service.deleted || newer != offered) {
                stored.deleted = service.deleted;
                stored.status = newer ? market_status::kInstalledNewer : market_status::kInstalledCurrent;
                anyChanged = true;
            }
        }
    }
    // Outside this store's lock: the script store takes its own, and a thread holding that one
    // may be waiting here.
    if (anyChanged || force) scripts_.ApplyMarketInfo(serviceRecords);
}

bool MarketDownloadStore::StartVersionCheck(const std::vector<std::string>& ids) {
    std::string idText = JoinWithCommas(ids);
    if (idText.empty()) {
        Lock lock(lock_);
        std::vector<std::string> stored;
        for (const auto& entry : records_) stored.push_back(entry.first);
        idText = JoinWithCommas(stored);
    }
    if (idText.empty()) return false;
    // Market results go to a window that registered for them, and no window of this program
    // does: the script store starts its own market check (StartMarketVersionCheck). Nothing is
    // started here.
    return false;
}

bool MarketDownloadStore::IsMarketScriptAllowed(const std::string& scriptId) {
    // The account is read before the lock is taken, so the account source runs without this
    // store's lock held.
    const std::string account = Account();
    Lock lock(lock_);
    const auto found = records_.find(scriptId);
    if (found == records_.end()) return false;
    const MarketRecord& record = found->second;
    if (record.phones == kEverybody) return true;
    size_t start = 0;
    // Walks the comma-separated phones entries and accepts only an entry equal to the whole
    // account; an empty entry between two commas is skipped. Example: phones "a,bob" with account
    // "bo" matches nothing and falls through to the author check.
    while (start <= record.phones.size()) {
        size_t comma = record.phones.find(',', start);
        if (comma == std::string::npos) comma = record.phones.size();
        if (comma > start && record.phones.compare(start, comma - start, account) == 0) return true;
        start = comma + 1;
    }
    return record.author == account;
}

std::vector<MarketRecord> MarketDownloadStore::GetRecords() {
    Lock lock(lock_);
    std::vector<MarketRecord> records;
    // The copies let the caller use the list after the lock is released.
    for (const auto& entry : records_) records.push_back(entry.second);
    return records;
}
