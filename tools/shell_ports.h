// What the shell console's commands need from the two outside libraries. The screen window's
// binding of the media library and CObsLink implement them; tests put fakes in their place.
#pragma once

#include <string>

// The media library's shell and transfer functions. Each takes the completed JSON command; the
// library's answer is not used. Implementations do nothing while the library is missing or not
// connected. Called from command threads and library callback threads.
class IShellMediaPort {
public:
    virtual ~IShellMediaPort() = default;
    virtual void AdbShell(const std::string& json) = 0;
    virtual void AdbPush(const std::string& json) = 0;
    virtual void AdbInstall(const std::string& json) = 0;
    virtual void AdbPull(const std::string& json) = 0;
};

// The object-storage upload library. Each call does nothing (and returns the empty text) while
// the library or the function is missing.
class IShellObsPort {
public:
    virtual ~IShellObsPort() = default;
    // Starts the upload of the command's "srcPath"; progress and end come through the upload
    // callback (OnUploadState).
    virtual std::string UploadAdbFile(const std::string& json) = 0;
    // The library's answer: a JSON text whose "obsUrl" is the file's object-storage address when
    // the file is stored already, empty or missing otherwise.
    virtual std::string GetAdbFileUrl(const std::string& json) = 0;
    // Stops the upload started with the same text.
    virtual std::string CancelUploadAdbFile(const std::string& json) = 0;
};

// Receives the object-storage library's upload callback texts (on the library's threads).
class IUploadStateSink {
public:
    virtual ~IUploadStateSink() = default;
    virtual void OnUploadState(const std::string& text) = 0;
};
