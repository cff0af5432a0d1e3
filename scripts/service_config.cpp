/*
 * Supplies the base addresses, cipher key and time-out for script-service requests. Values come
 * from the [Service] section of an INI file, with trailing blanks trimmed and a fallback for empty
 * values; addresses also lose trailing slashes. A process-wide copy guarded by a mutex is read
 * lazily from the program folder's config\service.ini on the first ServiceSettingsOfProgram call.
 * UseServiceSettings can instead set that copy outright and mark it loaded, after which the file
 * is never read. Every caller receives a copy.
 */
#include "scripts/service_config.h"

#include <windows.h>

#include <mutex>
#include <vector>

const char kDefaultPublicScriptService[] = "https://script.vidlomo.invalid";
const char kDefaultEnterpriseService[] = "https://enterprise.vidlomo.invalid";
const char kDefaultEnterpriseCipherKey[] = "vidlomo-enterprise-data";

namespace {

// The value of `key` in [Service] without trailing blanks; `fallback` when missing or empty.
std::string ProfileValue(const std::string& iniPath, const char* key, const char* fallback) {
    std::vector<char> buffer(2048, '\0');
    // The empty default makes a missing key and an empty value alike; a value longer than the
    // buffer comes back truncated.
    GetPrivateProfileStringA("Service", key, "", buffer.data(), static_cast<DWORD>(buffer.size()),
                             iniPath.c_str());
    std::string value(buffer.data());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    return value.empty() ? std::string(fallback) : value;
}

std::string ProfileAddress(const std::string& iniPath, const char* key, const char* fallback) {
    std::string value = ProfileValue(iniPath, key, "");
    while (!value.empty() && value.back() == '/') value.pop_back();
    return value.empty() ? std::string(fallback) : value;
}

// The process's settings, read on first use; guarded because tests replace them while worker
// threads may read them.
struct ProgramSettings {
    std::mutex lock;
    bool loaded = false;
    ServiceSettings settings;
};

ProgramSettings& TheProgramSettings() {
    // A function-local static is constructed once, thread-safely, on first use.
    static ProgramSettings settings;
    return settings;
}

// Folder part of an ANSI path including its final backslash. The path is walked character by
// character, so a trail byte 0x5C of a double-byte character is not taken for a separator.
std::string FolderOf(const std::string& path) {
    size_t cut = std::string::npos;
    for (const char* p = path.c_str(); *p; p = CharNextA(p)) {
        if (*p == '\\') cut = static_cast<size_t>(p - path.c_str());
    }
    // For a path without a backslash the folder is empty, so the INI path becomes relative to the
    // current directory.
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace

ServiceAddresses ReadServiceAddresses(const std::string& iniPath) {
    ServiceAddresses addresses;
    addresses.publicScriptService = ProfileAddress(iniPath, "PublicScriptService", kDefaultPublicScriptService);
    addresses.enterpriseService = ProfileAddress(iniPath, "EnterpriseService", kDefaultEnterpriseService);
    return addresses;
}

std::string ReadEnterpriseCipherKey(const std::string& iniPath) {
    return ProfileValue(iniPath, "EnterpriseCipherKey", kDefaultEnterpriseCipherKey);
}

ServiceSettings ReadServiceSettings(const std::string& iniPath) {
    ServiceSettings settings;
    settings.addresses = ReadServiceAddresses(iniPath);
    settings.enterpriseCipherKey = ReadEnterpriseCipherKey(iniPath);
    return settings;
}

ServiceSettings ServiceSettingsOfProgram() {
    ProgramSettings& program = TheProgramSettings();
    // The lock is held across the file read, so concurrent first callers read the file once and
    // never see half-filled settings.
    std::lock_guard<std::mutex> hold(program.lock);
    if (!program.loaded) {
        program.settings = ReadServiceSettings(ProgramDirForServices() + "config\\service.ini");
        program.loaded = true;
    }
    return program.settings;
}

ServiceAddresses ServiceAddressesOfProgram() {
    return ServiceSettingsOfProgram().addresses;
}

void UseServiceSettings(const ServiceSettings& settings) {
    ProgramSettings& program = TheProgramSettings();
    std::lock_guard<std::mutex> hold(program.lock);
    program.settings = settings;
    // Setting loaded keeps a later first call of ServiceSettingsOfProgram from overwriting these
    // settings with the file's.
    program.loaded = true;
}

std::string ProgramDirForServices() {
    std::vector<char> path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // On failure the folder is empty, and callers then build a relative path.
        if (length == 0) return std::string();
        // A truncated path comes back with length equal to the buffer size, so only a smaller
        // length is whole; otherwise the buffer doubles, from 260 to 520 and so on.
        if (length < path.size()) return FolderOf(std::string(path.data(), length));
        path.resize(path.size() * 2);
    }
}
