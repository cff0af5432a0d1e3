#include "scripts/service_config.h"

#include <windows.h>

#include <vector>

const char kDefaultPublicScriptService[] = "https://script.vidlomo.invalid";
const char kDefaultEnterpriseService[] = "https://enterprise.vidlomo.invalid";

namespace {

std::string ProfileText(const std::string& iniPath, const char* key, const char* fallback) {
    std::vector<char> buffer(2048, '\0');
    GetPrivateProfileStringA("Service", key, "", buffer.data(), static_cast<DWORD>(buffer.size()),
                             iniPath.c_str());
    std::string value(buffer.data());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    while (!value.empty() && value.back() == '/') value.pop_back();
    return value.empty() ? std::string(fallback) : value;
}

// Folder part of an ANSI path including its final backslash. The path is walked character by
// character, so a trail byte 0x5C of a double-byte character is not taken for a separator.
std::string FolderOf(const std::string& path) {
    size_t cut = std::string::npos;
    for (const char* p = path.c_str(); *p; p = CharNextA(p)) {
        if (*p == '\\') cut = static_cast<size_t>(p - path.c_str());
    }
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

}  // namespace

ServiceAddresses ReadServiceAddresses(const std::string& iniPath) {
    ServiceAddresses addresses;
    addresses.publicScriptService = ProfileText(iniPath, "PublicScriptService", kDefaultPublicScriptService);
    addresses.enterpriseService = ProfileText(iniPath, "EnterpriseService", kDefaultEnterpriseService);
    return addresses;
}

const ServiceAddresses& ServiceAddressesOfProgram() {
    static const ServiceAddresses addresses =
        ReadServiceAddresses(ProgramDirForServices() + "config\\service.ini");
    return addresses;
}

std::string ProgramDirForServices() {
    std::vector<char> path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return std::string();
        if (length < path.size()) return FolderOf(std::string(path.data(), length));
        path.resize(path.size() * 2);
    }
}
