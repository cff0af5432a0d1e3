// The window messages through which the script service's worker threads report to their windows,
// with the codes they carry. All are posted (3137 is sent); an object handed over with a message
// (3108, 3143 with records) travels with PostObjectInWParam / PostObjectInLParam
// (common/window_post.h) and belongs to the receiver once it took it with TakePostedObject; one
// that no window takes is freed once its window is gone.
#pragma once

#include <windows.h>

namespace script_messages {

// CScripActionThread: wParam the action, lParam the number of devices that took it.
constexpr UINT kScriptActionDone = 3079;
// CGetScriptInfoThread: wParam a ScriptWebInfo (TakePostedObject<ScriptWebInfo>), lParam 0.
constexpr UINT kScriptWebInfo = 3108;
// CImportQRScripThread: wParam a QrImportResult, lParam the tag byte.
constexpr UINT kQrImportDone = 3109;
// CCheckScriptUpdateThread: the web update check finished (both parameters 0).
constexpr UINT kWebCheckDone = 3111;
// CUpdateScripThread, sent: wParam 1 installed, 0 not.
constexpr UINT kLocalUpdateDone = 3137;
// CDownloadShareScriptThread: wParam a ShareDownloadResult, lParam the tag byte.
constexpr UINT kShareDownloadDone = 3142;
// CGetShareScriptVersionThread: wParam a ShareVersionResult; with kShareVersionsRecords lParam is
// a MarketRecordList (TakePostedObject<MarketRecordList>(lParam)), else 0.
constexpr UINT kShareVersions = 3143;

}  // namespace script_messages

// wParam of kQrImportDone.
enum QrImportResult : WPARAM {
    kQrImportInstalled = 0,
    kQrImportDownloadFailed = 1,
    kQrImportNotNewer = 2,  // already installed at this version or a newer one
    kQrImportInstallFailed = 3,
};

// wParam of kShareDownloadDone.
enum ShareDownloadResult : WPARAM {
    kShareDownloadInstalled = 0,
    kShareDownloadFailed = 1,
    kShareDownloadInstallFailed = 3,
    kShareDownloadNoRecord = 4,  // the service did not return the market record
};

// wParam of kShareVersions.
enum ShareVersionResult : WPARAM {
    kShareVersionsNone = 0,     // the service answered with Code 0
    kShareVersionsRecords = 1,  // the records follow (lParam)
    kShareVersionsFailed = 2,
};
