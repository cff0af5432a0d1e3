// One installed script as the script store keeps it; the connection is told about installs and
// removals with it. Texts are in the system code page.
#pragma once

#include <string>

enum class ScriptType { Web = 0, Local = 1, QrImport = 2, Market = 3 };

struct ScriptInfo {
    std::string ScriptName;
    std::string FileName;
    std::string UUID;
    int Type = static_cast<int>(ScriptType::Local);
    int WebID = -1;
    std::string Version;
    // Not persisted: what the last update check found.
    bool updateAvailable = false;
    bool unavailable = false;
    std::string newVersion;
    std::string downloadUrl;
};

// Length of the UUID at the start of a script reference (the UUID followed by the script's name).
constexpr size_t kScriptRefUuidLength = 36;
