// The shared steps of the install workers (scripts/install_threads.h): work files, ids, new
// identifiers, downloads and the download counters.
#include "scripts/install_threads.h"

#include <windows.h>

#include <climits>

#include "common/folder_tree.h"
#include "scripts/http.h"
#include "scripts/script_manager.h"
#include "scripts/service_config.h"
#include "scripts/service_requests.h"

namespace install_work {

std::string WorkPackagePath(const std::string& programDir, const std::string& scriptId) {
    const std::string folder = programDir + "temp\\";
    MakeFolderTree(folder);
    // A byte above 0x7F is negative in a signed char, fails every range and also becomes '_'.
    // Example: "12/../x" gives "12____x".
    std::string name = scriptId;
    for (char& c : name) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                           c == '_';
        if (!plain) c = '_';
    }
    return folder + name + ".kzsp";
}

int ServiceIdValue(const std::string& scriptId) {
    // The value is kept as long long and checked after every digit, so it never overflows before
    // it is clamped: "2147483648" returns INT_MAX, "42abc" returns 42, and "abc" returns 0.
    long long value = 0;
    for (const char c : scriptId) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

std::string FreeUuid(CScriptManager& store) {
    std::string uuid = NewIdentifier();
    while (!store.IsUuidFree(uuid)) uuid = NewIdentifier();
    return uuid;
}

bool DownloadPackage(const std::string& url, const std::string& path) {
    // The delete's result is not checked. Only the download's result is returned, and the status
    // code it reports is dropped.
    DeleteFileA(path.c_str());
    unsigned code = 0;
    return CHttp::GetInstance().DownloadFile(url, path, code, std::string(), ServiceSettingsOfProgram().requestTimeoutMs,
                                             0);
}

void CountRecommendDownload(const std::string& id) {
    const ServiceSettings settings = ServiceSettingsOfProgram();
    std::string answer;
    unsigned code = 0;
    // The answer text and status code are dropped, and the request is sent once, with no retry.
    CHttp::GetInstance().HttpGet(SetRecommendScriptCountUrl(settings.addresses.enterpriseService, id), answer, code,
                                 std::string(), settings.requestTimeoutMs, std::string());
}

void CountShareDownload(const std::string& scriptId) {
    const ServiceSettings settings = ServiceSettingsOfProgram();
    std::string answer;
    unsigned code = 0;
    CHttp::GetInstance().HttpPost(SetShareScriptCountUrl(settings.addresses.enterpriseService), answer,
                                  SetShareScriptCountBody(scriptId, CurrentAccount()), code, std::string(),
                                  settings.requestTimeoutMs);
}

}  // namespace install_work
