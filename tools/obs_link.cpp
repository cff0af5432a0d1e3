#include "tools/obs_link.h"

#include <vector>

namespace {
constexpr char kLibraryName[] = "KVAppObsManager.dll";
}

CObsLink& CObsLink::GetInstance() {
    static CObsLink* link = new CObsLink();  // lives until the process ends
    return *link;
}

CObsLink::CObsLink() {
    module_ = LoadLibraryA(kLibraryName);
    if (!module_) return;
    // GetProcAddress answers a generic function pointer; each name has the type the library
    // declares for it.
    auto reg = reinterpret_cast<RegUploadFn>(
        reinterpret_cast<void*>(GetProcAddress(module_, "RegUploadAdbFileCallback")));
    if (reg) reg(&CObsLink::UploadStateTrampoline);
    uploadAdbFile_ =
        reinterpret_cast<TextFn>(reinterpret_cast<void*>(GetProcAddress(module_, "UploadAdbFile")));
    getAdbFileUrl_ =
        reinterpret_cast<UrlFn>(reinterpret_cast<void*>(GetProcAddress(module_, "GetAdbFileUrl")));
    cancelUploadAdbFile_ =
        reinterpret_cast<TextFn>(reinterpret_cast<void*>(GetProcAddress(module_, "CancelUploadAdbFile")));
}

void CObsLink::SetUploadStateSink(IUploadStateSink* sink) {
    std::lock_guard<std::mutex> hold(sinkLock_);
    sink_ = sink;
}

void __cdecl CObsLink::UploadStateTrampoline(const char* text) {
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
    std::vector<char> answer(kUrlBufferSize, '\0');
    getAdbFileUrl_(json.c_str(), answer.data());
    answer.back() = '\0';  // a library that fills the whole buffer still gives a C string
    return answer.data();
}

std::string CObsLink::CancelUploadAdbFile(const std::string& json) {
    return cancelUploadAdbFile_ ? Copy(cancelUploadAdbFile_(json.c_str())) : std::string();
}
