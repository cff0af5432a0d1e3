// CObsLink: the binding of the object-storage upload library "KVAppObsManager.dll", loaded by name
// on first use and kept until the process ends. Every call does nothing (and answers the empty
// text) when the library or that function is missing.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>

#include "interfaces/obs_api.h"
#include "tools/shell_ports.h"

class CObsLink : public IShellObsPort {
public:
    // The process's binding: loads the library and registers the upload callback at once.
    static CObsLink& GetInstance();

    CObsLink(const CObsLink&) = delete;
    CObsLink& operator=(const CObsLink&) = delete;

    // Where upload callbacks go (borrowed; nullptr drops them). Setting waits for a callback that
    // is being delivered, so a sink can be removed safely before it goes.
    void SetUploadStateSink(IUploadStateSink* sink);

    bool Loaded() const { return module_ != nullptr; }

    std::string UploadAdbFile(const std::string& json) override;
    std::string GetAdbFileUrl(const std::string& json) override;
    std::string CancelUploadAdbFile(const std::string& json) override;

private:
    CObsLink();
    static void OBS_CALL UploadStateTrampoline(const char* text);
    static std::string Copy(const char* text);

    HMODULE module_ = nullptr;  // never freed: callbacks may come until the process ends
    obs_text_fn uploadAdbFile_ = nullptr;
    obs_url_fn getAdbFileUrl_ = nullptr;
    obs_text_fn cancelUploadAdbFile_ = nullptr;

    std::mutex sinkLock_;               // held while a callback is delivered
    IUploadStateSink* sink_ = nullptr;  // borrowed
};
