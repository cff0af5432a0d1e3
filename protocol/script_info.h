// One installed script as the script store keeps it; the connection is told about installs and
// removals with it. Texts are in the system code page.
#pragma once

#include <string>

// Origin of a script, stored as a number in "Type".
enum class ScriptType : int {
    Web = 0,       // from the recommended list; package in the user script folder
    Local = 1,     // imported from a local file; package in the program's Script folder
    QrImport = 2,  // imported through a QR code; package in the user script folder
    Market = 3,    // from the script market; package in the user script folder
};

struct ScriptInfo {
    std::string ScriptName;  // display name
    std::string FileName;    // base name of the package files (the UUID for imported scripts)
    std::string UUID;        // identity in the store; unique
    int Type = static_cast<int>(ScriptType::Local);  // ScriptType value
    int WebID = -1;          // id on the script service; -1: none
    std::string Version;     // installed version, dotted ("1.0.0")
    // Not persisted: what the last update check found.
    bool updateAvailable = false;  // the service offers a newer version
    bool unavailable = false;      // the service no longer offers the script
    std::string newVersion;        // version the service offers
    std::string downloadUrl;       // address of the newer package
};

// Length of the UUID at the start of a script reference (the UUID followed by the script's name).
constexpr size_t kScriptRefUuidLength = 36;
