// CScriptManager: version comparison and the update flags the service checks set.
#include "scripts/script_manager.h"

#include <climits>

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The leading decimal digits of `piece` (0 when there are none); saturates instead of
// overflowing.
long long LeadingNumber(const std::string& piece) {
    long long value = 0;
    for (const char c : piece) {
        if (c < '0' || c > '9') break;
        // Checked before each digit: once value exceeds (LLONG_MAX - 9) / 10, value * 10 + 9 could
        // overflow, so the piece saturates to LLONG_MAX instead.
        if (value > (LLONG_MAX - 9) / 10) return LLONG_MAX;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The market record's id as a service id; false when it is no decimal number.
bool ServiceIdOf(const std::string& scriptId, int& serviceId) {
    // A leading digit is required, so "a12" is refused, while "12a" reads as 12 through
    // LeadingNumber.
    if (scriptId.empty() || scriptId[0] < '0' || scriptId[0] > '9') return false;
    const long long value = LeadingNumber(scriptId);
    // Ids above INT_MAX, including pieces saturated to LLONG_MAX, are refused rather than
    // truncated.
    if (value > INT_MAX) return false;
    serviceId = static_cast<int>(value);
    return true;
}

}  // namespace

VersionNumber VersionNumber::Parse(const std::string& text) {
    long long pieces[4] = {0, 0, 0, 0};
    size_t count = 0;
    size_t start = 0;
    // `start <= text.size()` lets the piece after the last dot be read; `start` passes the size
    // only after a trailing dot.
    while (start <= text.size() && count < 4) {
        size_t dot = text.find('.', start);
        if (dot == std::string::npos) dot = text.size();
        if (dot > start) pieces[count++] = LeadingNumber(text.substr(start, dot - start));
        start = dot + 1;
    }
    VersionNumber version;
    version.a = pieces[0];
    version.b = pieces[1];
    version.c = pieces[2];
    version.d = pieces[3];
    return version;
}

// Compares piece by piece as numbers, so 1.2.10 is newer than 1.2.9 (10 > 9 at c).
bool VersionNumber::IsNewerThan(const VersionNumber& other) const {
    if (a != other.a) return a > other.a;
    if (b != other.b) return b > other.b;
    if (c != other.c) return c > other.c;
    return d > other.d;
}

bool IsVersionNewer(const std::string& candidate, const std::string& installed) {
    return VersionNumber::Parse(candidate).IsNewerThan(VersionNumber::Parse(installed));
}

void CScriptManager::MarkUpdate(int serviceId, const std::string& address, const std::string& version) {
    // An update without a download address leaves the record untouched.
    if (address.empty()) return;
    Lock list(listLock_);
    ScriptInfo* script = FindByWebIdLocked(serviceId);
    if (!script) return;
    script->updateAvailable = true;
    script->downloadUrl = address;
    script->newVersion = version;
}

void CScriptManager::SetUpdateInfo(int serviceId, const std::string& version, const std::string& address) {
    Lock list(listLock_);
    ScriptInfo* script = FindByWebIdLocked(serviceId);
    if (!script) return;
    // Unlike MarkUpdate, this also clears the flag when the offered version is not newer;
    // newVersion is left as it was.
    script->updateAvailable = IsVersionNewer(version, script->Version);
    script->downloadUrl = address;
}

bool CScriptManager::IsNewerThanInstalled(int serviceId, const std::string& version, std::string& uuid) {
    if (serviceId < 0) return false;
    Lock list(listLock_);
    const ScriptInfo* script = FindByWebIdLocked(serviceId);
    // Without an installed script every version counts as newer, and `uuid` is left untouched.
    if (!script) return true;
    uuid = script->UUID;
    return IsVersionNewer(version, script->Version);
}

void CScriptManager::MarkUnavailable(int serviceId) {
    Lock list(listLock_);
    ScriptInfo* script = FindByWebIdLocked(serviceId);
    if (!script) return;
    script->updateAvailable = false;
    script->unavailable = true;
    // The record stays in the list; only its package files go.
    DeletePackageFiles(script->FileName, script->Type);
}

void CScriptManager::ApplyMarketInfo(const std::vector<MarketRecord>& records) {
    Lock list(listLock_);
    for (const MarketRecord& record : records) {
        int serviceId = 0;
        if (!ServiceIdOf(record.scriptId, serviceId)) continue;
        // Every script with this WebID is updated, not just the first as in the single-id setters.
        for (ScriptInfo& script : scripts_) {
            if (script.WebID != serviceId) continue;
            script.unavailable = record.deleted;
            script.newVersion = record.latestVersion;
            script.updateAvailable = IsVersionNewer(record.latestVersion, script.Version);
            script.downloadUrl = record.downloadUrl;
        }
    }
}
