#include "scripts/install_threads.h"

#include "common/quit_signal.h"
#include "scripts/script_manager.h"
#include "scripts/script_messages.h"

bool CImportQRScripThread::Start(HWND window, const Request& request, CScriptManager& store) {
    return Launch(std::unique_ptr<CBaseThread>(new CImportQRScripThread(window, request, store)));
}

void CImportQRScripThread::RunJob() {
    WPARAM result = kQrImportInstallFailed;
    if (!Install(result)) return;
    Report(window_, script_messages::kQrImportDone, result, request_.tag);
}

bool CImportQRScripThread::Install(WPARAM& result) {
    const std::string work = install_work::WorkPackagePath(store_.programDir(), request_.scriptId);
    const int serviceId = install_work::ServiceIdValue(request_.scriptId);
    // The installed copy of this service script, if any: an update then replaces it. With the
    // force flag its version is not compared, but the copy is still looked up, so that an update
    // from the manager replaces the script instead of adding a second one.
    std::string installedUuid;
    const bool newer = store_.IsNewerThanInstalled(serviceId, request_.version, installedUuid);
    if (!request_.force && !newer) {
        result = kQrImportNotNewer;
        return true;
    }
    const bool downloaded = install_work::DownloadPackage(request_.downloadUrl, work);
    if (QuitSignal::IsRaised()) {
        DeleteFileA(work.c_str());
        return false;  // the program ends: nothing more is installed or reported
    }
    if (!downloaded) {
        DeleteFileA(work.c_str());  // a partial file is of no use to anybody
        result = kQrImportDownloadFailed;
        return true;
    }
    if (!request_.qrImport) install_work::CountRecommendDownload(request_.scriptId);
    const bool update = !installedUuid.empty();
    const std::string uuid = update ? installedUuid : install_work::FreeUuid(store_);
    const int type = static_cast<int>(request_.qrImport ? ScriptType::QrImport : ScriptType::Web);
    const bool installed =
        store_.ImportPackage(work, request_.scriptName, uuid, type, update, serviceId, request_.version);
    DeleteFileA(work.c_str());
    result = installed ? kQrImportInstalled : kQrImportInstallFailed;
    return true;
}
