#include "script_service_process.h"

#include <cjson/cJSON.h>

#include <cstdio>

#include "phone_process.h"
#include "protocol/http_client.h"

namespace {

// Percent-encodes a query value: letters, digits and - _ . * pass through, and every other byte
// becomes %XX in upper-case hex, so a space becomes %20 and '&' becomes %26.
std::string Encoded(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '*') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

}  // namespace

ScriptServiceProcess::~ScriptServiceProcess() {
    Stop();
}

bool ScriptServiceProcess::Start(const std::wstring& fixtureFolder, const std::wstring& key) {
    // Stopping first makes a second Start replace the running child instead of keeping two.
    Stop();
    const std::wstring portFile = fixtureFolder + L"service.port";
    // A port file left from an earlier run would be read as the new port, so it is removed before
    // launching.
    DeleteFileW(portFile.c_str());
    // A backslash before the closing quote would escape it: the folder goes without its last one.
    std::wstring folder = fixtureFolder;
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    std::wstring command = L"\"" + ProgramFolder() + L"script_service.exe\" --fixtures \"" + folder +
                           L"\" --port-file \"" + portFile + L"\"";
    if (!key.empty()) command += L" --key \"" + key + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    // The command goes in as a writable buffer because CreateProcessW may modify it;
    // CREATE_NO_WINDOW keeps a console from appearing.
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process_))
        return false;
    // The port file is written under another name and renamed: once it is there, it is whole.
    for (int i = 0; i < 600 && port_ == 0; ++i) {
        if (WaitForSingleObject(process_.hProcess, 50) == WAIT_OBJECT_0) break;  // it ended
        FILE* file = _wfopen(portFile.c_str(), L"rb");
        // No file yet: the 50 ms wait above sets the pace of the retries.
        if (!file) continue;
        unsigned port = 0;
        // A read of 0 leaves port_ at 0, so the loop keeps polling.
        if (fscanf(file, "%u", &port) == 1) port_ = static_cast<uint16_t>(port);
        fclose(file);
    }
    // False both on timeout and when the child ended early; the child's handles stay held until
    // Stop.
    return port_ != 0;
}

void ScriptServiceProcess::Stop() {
    // A null handle means nothing runs, so Stop does nothing when called again.
    if (!process_.hProcess) return;
    TerminateProcess(process_.hProcess, 0);
    WaitForSingleObject(process_.hProcess, 10000);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    // Zeroing the struct makes the next Stop return early.
    process_ = PROCESS_INFORMATION();
    port_ = 0;
}

std::string ScriptServiceProcess::Base() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string ScriptServiceProcess::Control(const std::string& what) {
    const standin::HttpAnswer answer = standin::HttpRequest("GET", Base() + "/control/" + what, std::string());
    // Any status other than 200 gives an empty string, which never equals the "ok\n" reply
    // compared against below.
    return answer.status == 200 ? answer.body : std::string();
}

bool ScriptServiceProcess::SetFault(const std::string& endpoint, const std::string& mode, const std::string& value,
                                    unsigned ms, unsigned times) {
    return Control("fault?endpoint=" + Encoded(endpoint) + "&mode=" + Encoded(mode) + "&value=" + Encoded(value) +
                   "&ms=" + std::to_string(ms) + "&times=" + std::to_string(times)) == "ok\n";
}

bool ScriptServiceProcess::Reset() {
    return Control("reset") == "ok\n";
}

std::vector<ScriptServiceProcess::Request> ScriptServiceProcess::Requests() {
    std::vector<Request> requests;
    // An empty or non-JSON reply parses to null, and the loop below then yields no entries.
    cJSON* list = cJSON_Parse(Control("requests").c_str());
    auto text = [](const cJSON* item, const char* name) {
        const char* value = cJSON_GetStringValue(cJSON_GetObjectItem(item, name));
        // A missing or non-string field becomes an empty string.
        return std::string(value ? value : "");
    };
    for (cJSON* item = list ? list->child : nullptr; item; item = item->next)
        requests.push_back({text(item, "endpoint"), text(item, "method"), text(item, "data")});
    // cJSON_Delete accepts null, so a failed parse needs no special case.
    cJSON_Delete(list);
    return requests;
}
