#include "tools/obs_link.h"

#include <vector>

namespace {

template <typename Fn>
Fn Lookup(HMODULE module, const char* name) {
    // GetProcAddress answers a generic function pointer; through void* every Windows compiler
    // converts it to the type the library declares for the name.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

CObsLink& CObsLink::GetInstance() {
    static CObsLink* link = new CObsLink();  // lives until the process ends
    return *link;
}

CObsLink::CObsLink() {
    module_ = LoadLibraryA(OBS_DLL_NAME);
    if (!module_) return;
    if (auto reg = Lookup<obs_reg_upload_fn>(module_, "RegUploadAdbFileCallback"))
        reg(&CObsLink::UploadStateTrampoline);
    uploadAdbFile_ = Lookup<obs_text_fn>(module_, "UploadAdbFile");
    getAdbFileUrl_ = Lookup<obs_url_fn>(module_, "GetAdbFileUrl");
    cancelUploadAdbFile_ = Lookup<obs_text_fn>(module_, "CancelUploadAdbFile");
}

void CObsLink::SetUploadStateSink(IUploadStateSink* sink) {
    std::lock_guard<std::mutex> hold(sinkLock_);
    sink_ = sink;
}

void OBS_CALL CObsLink::UploadStateTrampoline(const char* text) {
    CObsLink& link = GetInstance();
    const std::string copy = Copy(text);
    std::lock_guard<std::mutex> hold(link.sinkLock_);
    if (link.sink_) link.sink_->OnUploadState(copy);
}

std::string CObsLink::Copy(const char* text) {
    return text ? std::string(text) : std::string();
}

std::string CObsLink::UploadAdbFile(const std::string& json) {
    return uploadAdbFile_ ? Copy(uploadAdbFile_(json.c_str())) : std::string();
}

std::string CObsLink::GetAdbFileUrl(const std::string& json) {
    if (!getAdbFileUrl_) return std::string();
    std::vector<char> answer(OBS_URL_BUFFER_SIZE, '\0');
    getAdbFileUrl_(json.c_str(), answer.data());
    answer.back() = '\0';  // a library that fills the whole buffer still gives a C string
    return answer.data();
}

std::string CObsLink::CancelUploadAdbFile(const std::string& json) {
    return cancelUploadAdbFile_ ? Copy(cancelUploadAdbFile_(json.c_str())) : std::string();
}
