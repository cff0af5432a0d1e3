// Shared by the update check tests: a scratch program folder with a script list written as the
// store file (Blowfish under the store key over the JSON text and a zero byte, hexadecimal), the
// stand-in service's fixture file, and the process's service settings pointed at the stand-in.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/main_log.h"
#include "script_service_process.h"
#include "scripts/script_manager.h"
#include "scripts/service_config.h"

namespace update_test {

struct StoredScript {
    std::string name;
    std::string uuid;
    int type;
    int webId;
    std::string version;
};

// The current folder + `name` + "\", made empty.
std::string FreshFolder(const std::string& name);
// programDir + "config\Script.cfg" holding the scripts (FileName = uuid).
void WriteScriptList(const std::string& programDir, const std::vector<StoredScript>& scripts);
// A package file and a package UI file for the script in `folder`.
void WritePackageFiles(const std::string& folder, const std::string& uuid);
bool FileExists(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// The record of `uuid` as the store holds it (a failed test when there is none).
ScriptInfo Find(CScriptManager& store, const std::string& uuid);

// The stand-in for the whole test program: started once, on the folder "service\" of the current
// folder, and the process's service settings aimed at it (built-in key, `timeoutMs`).
ScriptServiceProcess& Service();
void AimAtService(unsigned timeoutMs = 30000);
// The fixture file of the stand-in (UTF-8 JSON; "{base}" is the service's own address).
void WriteFixtures(const std::string& json);
// A package file the stand-in serves at /packages/NAME.
void WritePackageFixture(const std::string& name, const std::string& bytes);

// The log of this test program for the life of the object: on, with the marker file in the
// program folder; the log file and the marker removed again at the end.
class LogScope {
public:
    LogScope();
    ~LogScope();
    LogScope(const LogScope&) = delete;
    LogScope& operator=(const LogScope&) = delete;
    // Waits until the log holds `text` (the log writes on its own thread); false after 10 s.
    bool WaitFor(const std::string& text) const;
    std::string Text() const;

private:
    CMainLog* log_ = nullptr;
};

}  // namespace update_test
