#include "update_check_support.h"

#include <windows.h>
#include <shellapi.h>

#include <fstream>
#include <iterator>

#include "codecs/blowfish.h"
#include "common/folder_tree.h"
#include "common/json.h"
#include "common/program_dir.h"
#include "scripts/service_config.h"

namespace update_test {

namespace {

// Returns the working directory with a trailing backslash. FreshFolder, WriteFixtures and
// WritePackageFixture all build on it, so every path here depends on the directory the tests run
// from.
std::string CurrentFolder() {
    char folder[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, folder);
    return std::string(folder) + "\\";
}

// Deletes the folder and everything under it with no prompts or error dialogs. The trailing
// backslash is dropped before the path goes to the shell, and the result of SHFileOperationA is
// ignored, so a missing folder passes unnoticed.
void RemoveTree(const std::string& folder) {
    std::string from = folder;
    if (!from.empty() && from.back() == '\\') from.pop_back();
    from.push_back('\0');  // the list of paths ends with two zero bytes
    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.c_str();
    operation.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationA(&operation);
}

}  // namespace

// Removing before creating gives the caller an empty folder even when an earlier run left files
// there; FreshFolder("service") yields the current folder + "service\".
std::string FreshFolder(const std::string& name) {
    const std::string folder = CurrentFolder() + name + "\\";
    RemoveTree(folder);
    MakeFolderTree(folder);
    return folder;
}

// FileName and UUID both carry script.uuid, the same base name WritePackageFiles gives the package
// files.
void WriteScriptList(const std::string& programDir, const std::vector<StoredScript>& scripts) {
    JsonPtr list(cJSON_CreateArray());
    for (const StoredScript& script : scripts) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddStringToObject(item, "ScriptName", script.name.c_str());
        cJSON_AddStringToObject(item, "FileName", script.uuid.c_str());
        cJSON_AddStringToObject(item, "UUID", script.uuid.c_str());
        cJSON_AddNumberToObject(item, "Type", script.type);
        cJSON_AddStringToObject(item, "Version", script.version.c_str());
        cJSON_AddNumberToObject(item, "WebID", script.webId);
        cJSON_AddItemToArray(list.get(), item);
    }
    std::string plain = PrintCompact(list.get());
    // The zero byte is appended before encryption, so it is enciphered together with the JSON
    // text.
    plain.push_back('\0');
    MakeFolderTree(programDir + "config\\");
    WriteFile(programDir + "config\\Script.cfg", BlowfishCipher(std::string("velmondra")).EncryptToHex(plain));
}

void WritePackageFiles(const std::string& folder, const std::string& uuid) {
    WriteFile(folder + uuid + ".kzsp", "PK package of " + uuid);
    WriteFile(folder + uuid + ".uip", "ui of " + uuid);
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Truncating replaces any earlier content. A path that cannot be opened writes nothing and reports
// nothing.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A missing or unreadable file gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// When the store has no record, the test is marked failed but a default ScriptInfo is still
// returned, so the caller continues with empty fields.
ScriptInfo Find(CScriptManager& store, const std::string& uuid) {
    ScriptInfo info;
    EXPECT_TRUE(store.FindScript(uuid, info)) << uuid;
    return info;
}

// The service object lives until the program ends, and its folder is emptied only on the first
// call. Fixture files written between tests therefore stay in place.
ScriptServiceProcess& Service() {
    static ScriptServiceProcess service;
    static bool tried = false;  // one attempt per test program: a failure shows once, not per test
    if (!tried) {
        tried = true;
        const std::string folder = FreshFolder("service");
        EXPECT_TRUE(service.Start(std::wstring(folder.begin(), folder.end()))) << "script_service.exe did not start";
    }
    return service;
}

void AimAtService(unsigned timeoutMs) {
    ServiceSettings settings;
    settings.addresses.publicScriptService = Service().Base();
    settings.addresses.enterpriseService = Service().Base();
    settings.enterpriseCipherKey = kDefaultEnterpriseCipherKey;
    settings.requestTimeoutMs = timeoutMs;
    UseServiceSettings(settings);
}

// WriteFile creates no folders, so this relies on the first Service() call having made "service\".
void WriteFixtures(const std::string& json) {
    WriteFile(CurrentFolder() + "service\\service.json", json);
}

// The packages subfolder is created here because FreshFolder makes only "service\" itself.
void WritePackageFixture(const std::string& name, const std::string& bytes) {
    MakeFolderTree(CurrentFolder() + "service\\packages\\");
    WriteFile(CurrentFolder() + "service\\packages\\" + name, bytes);
}

// Creates the Log folder and an empty Log\config.txt before CMainLog::Create is called. A
// CreateDirectoryA failure because the folder already exists is ignored.
LogScope::LogScope() {
    CreateDirectoryA((ProgramDir() + "Log").c_str(), nullptr);
    std::ofstream(ProgramDir() + "Log\\config.txt") << "";
    log_ = CMainLog::Create("scriptupdatetest");
}

// The file path is read before CMainLog::Delete, since log_ is not used once the log is deleted.
// RemoveDirectoryA removes the Log folder only when nothing else is left in it.
LogScope::~LogScope() {
    const std::string file = log_->FilePath();
    CMainLog::Delete();
    DeleteFileA(file.c_str());
    DeleteFileA((ProgramDir() + "Log\\config.txt").c_str());
    RemoveDirectoryA((ProgramDir() + "Log").c_str());
}

// Rereads the whole log file up to 200 times with 50 ms between reads.
bool LogScope::WaitFor(const std::string& text) const {
    for (int i = 0; i < 200; ++i) {
        if (ReadFile(log_->FilePath()).find(text) != std::string::npos) return true;
        Sleep(50);
    }
    return false;
}

std::string LogScope::Text() const {
    return ReadFile(log_->FilePath());
}

}  // namespace update_test
