/*
 * Finds and uploads objects in an HTTP object store for the upload jobs and the exported
 * functions. StoreAddress locates the store. ReadRequest and ReadLocalFile turn a request text
 * into an object name and the file's bytes, and Digest keys those bytes. FindObject and PutObject
 * then talk to the store under that key. Each store call opens its own Winsock scope, and an empty
 * store address makes both return "" without any network traffic.
 */
#include "obs_store.h"

#include <windows.h>

#include <cjson/cJSON.h>
#include <codecs/md5.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "protocol/http_client.h"
#include "protocol/net_io.h"

namespace obs {

namespace {

// This is 64 MiB, or 67108864 bytes; a file of exactly this size is still accepted, since only
// exceeding it fails.
constexpr long long kMaxFile = 64ll << 20;

std::string LibraryFolder() {
    HMODULE self = nullptr;
    // Asking by the address of this function yields the module that contains it, so the folder is
    // the library's own rather than the host program's.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&LibraryFolder), &self);
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(self, path, MAX_PATH);
    std::string folder(path, n);
    // With no backslash, rfind gives npos, and npos + 1 wraps to 0, which gives an empty folder.
    return folder.substr(0, folder.rfind('\\') + 1);
}

std::string FileNameOf(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Lower-case letters, digits and - _ . pass; anything else (GBK bytes included) becomes '_', so
// the object's address is plain ASCII.
std::string AddressName(const std::string& name) {
    std::string out;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        // isalnum passes upper-case letters as well, so "Photo 1.JPG" becomes "Photo_1.JPG". An
        // empty name becomes "file".
        out += (u < 0x80 && (isalnum(u) || c == '-' || c == '_' || c == '.')) ? c : '_';
    }
    return out.empty() ? "file" : out;
}

}  // namespace

std::string StoreAddress() {
    char value[512] = {};
    const DWORD n = GetEnvironmentVariableA("KVOBS_STORE", value, sizeof(value));
    // A result at or above the buffer size means the value did not fit, so the ini file is read
    // instead. The environment value is used as is, without trimming trailing slashes.
    if (n > 0 && n < sizeof(value)) return value;
    const std::string ini = LibraryFolder() + "KVAppObsManager.ini";
    GetPrivateProfileStringA("store", "url", "", value, sizeof(value), ini.c_str());
    std::string address = value;
    while (!address.empty() && address.back() == '/') address.pop_back();
    return address;
}

bool ReadRequest(const std::string& text, FileRequest* request) {
    cJSON* j = cJSON_Parse(text.c_str());
    cJSON* src = cJSON_GetObjectItem(j, "srcPath");
    cJSON* res = cJSON_GetObjectItem(j, "resName");
    const bool ok = cJSON_IsString(src) && src->valuestring[0] != '\0';
    if (ok) {
        request->srcPath = src->valuestring;
        request->name =
            cJSON_IsString(res) && res->valuestring[0] ? res->valuestring : FileNameOf(request->srcPath);
    }
    cJSON_Delete(j);
    return ok;
}

bool ReadLocalFile(const std::string& path, std::string* bytes) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes->clear();
    char chunk[65536];
    size_t n;
    bool ok = true;
    while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0) {
        bytes->append(chunk, n);
        if (static_cast<long long>(bytes->size()) > kMaxFile) {
            ok = false;
            break;
        }
    }
    ok = ok && !ferror(f);
    fclose(f);
    return ok;
}

std::string Digest(const std::string& bytes) {
    return MD5(bytes).toString();
}

std::string FindObject(const std::string& store, const std::string& digest) {
    if (store.empty()) return std::string();
    standin::WinsockScope winsock;  // counted: harmless when the host started Winsock already
    const standin::HttpAnswer answer = standin::HttpRequest("GET", store + "/obs-find/" + digest, "");
    return answer.status == 200 ? answer.body : std::string();
}

std::string PutObject(const std::string& store, const std::string& digest, const std::string& name,
                      const std::string& bytes, const std::function<void(int)>& progress,
                      const std::atomic<bool>& cancel, bool* cancelled) {
    *cancelled = false;
    if (store.empty()) return std::string();
    standin::WinsockScope winsock;
    char delayText[32] = {};
    GetEnvironmentVariableA("KVOBS_UPLOAD_DELAY_MS", delayText, sizeof(delayText));
    const DWORD delay = static_cast<DWORD>(strtoul(delayText, nullptr, 10));
    int lastPercent = -1;
    auto sent = [&](size_t done, size_t total) {
        // Example: 65536 of 204800 bytes sent gives 32. The callback runs only when the percent
        // changes, and the test pause is skipped after the last piece.
        const int percent = total ? static_cast<int>(done * 100 / total) : 100;
        if (percent != lastPercent) progress(percent);
        lastPercent = percent;
        if (delay && done < total) Sleep(delay);
    };
    const standin::HttpAnswer answer =
        standin::HttpRequest("PUT", store + "/obs/" + digest + "/" + AddressName(name), bytes, sent, &cancel);
    // A stop through `cancel` is told apart from other failures, so the caller can stay silent
    // instead of reporting an error.
    if (answer.error == "cancelled") {
        *cancelled = true;
        return std::string();
    }
    // This makes sure an empty upload that the store accepted with 201 still reports 100.
    if (bytes.empty() && answer.status == 201) progress(100);
    return answer.status == 201 ? answer.body : std::string();
}

}  // namespace obs
