// The tool column and the title-bar switches: preview, group sync, refresh, screenshot and its
// folder, the extra column, scan, shake and the ROOT switch.
#include <string>

#include "app/msg_queue.h"
#include "common/main_log.h"
#include "common/message_box.h"
#include "screen/screen_dlg.h"
#include "screen/tool_messages.h"
#include "screen/tool_pacing.h"
#include "tools/qr_scan.h"
#include "ui/button.h"
#include "video/media_link.h"

namespace {

constexpr int kStatPreviewOn = 100001;
constexpr int kStatPreviewOff = 100002;
constexpr int kStatSyncRunning = 100003;
constexpr int kStatSyncPaused = 100004;
constexpr int kStatRefresh = 100005;
constexpr int kStatScreenshot = 100008;
constexpr int kStatScreenshotFolder = 100009;
constexpr int kStatScan = 1000010;  // seven digits: the statistics side counts it so
constexpr int kStatShake = 100011;
constexpr int kStatRoot = 100020;

constexpr int kSyncRunning = 2;
constexpr int kSyncPaused = 1;

constexpr const char* kTooFrequentTip = "操作过于频繁，请稍等片刻";

bool IsOneOf(const std::string& name, const char* a, const char* b) {
    return name == a || name == b;
}

// The selection of an option before the click that is being handled.
bool WasSelected(ui::TNotifyUI& msg) {
    auto* option = dynamic_cast<ui::COptionUI*>(msg.sender);
    return option != nullptr && option->IsSelected();
}

void LogClick(const std::string& name) {
    if (CMainLog* log = CMainLog::Get()) {
        log->WriteText("tool click " + name);
    }
}

}  // namespace

bool CScreenDlg::HandleToolNotify(ui::TNotifyUI& msg) {
    if (msg.type == "selectchanged") {
        // An option whose click was refused, or whose state belongs to the parent client
        // (ROOT), returns to what the model says.
        if (tool_pacing::TakeSelectionReset()) {
            UpdatePreviewUi(true);
            UpdateRootButton();
        }
        return false;
    }
    if (msg.type != "click" || msg.sender == nullptr) return false;
    const std::string name = msg.sender->GetName();
    const LaunchParams params = Params();

    if (name == "pngbtn" || name == "restartbtn") {
        if (!tool_pacing::TryRateLimitedAction()) {
            ShowMessageTip(GetHWND(), kTooFrequentTip);
            // The option flips after this click; let it flip back.
            if (name == "pngbtn") tool_pacing::RequestSelectionReset();
            return true;  // refused: no activity, no default handling
        }
        LogClick(name);
        TouchActivity();
        if (name == "pngbtn") {
            const int pngMode = WasSelected(msg) ? 1 : 0;
            EditParams([&](LaunchParams& p) { p.nPngMode = pngMode; });
            ReportStat(pngMode == 1 ? kStatPreviewOn : kStatPreviewOff);
            UpdatePreviewUi(false);
        } else {
            ReportStat(kStatRefresh);
        }
        // The parent client answers the restart request with a relaunch, which starts the
        // video or the preview again in the window's own mode.
        SetRestartPending(true);
        StopVideo(Stopped);
        PostToParent(CMsgQueue::kRestart, std::string());
        return false;
    }

    if (name == "multbtn") {
        TouchActivity();
        const int showMult = WasSelected(msg) ? kSyncPaused : kSyncRunning;
        EditParams([&](LaunchParams& p) { p.nShowMult = showMult; });
        ReportStat(showMult == kSyncPaused ? kStatSyncPaused : kStatSyncRunning);
        UpdateSyncButton();
        return false;
    }

    if (name == "snopshotbtn") {
        TouchActivity();
        // Always the media library, also while group sync runs: the picture is taken on this
        // computer. Its callback shows the tip.
        CMediaLink::GetInstance().GetVideoModeCutPng(
            BuildScreenshotRequest(params.nOrderID, params.szDeviceTcpHost));
        ReportStat(kStatScreenshot);
        return false;
    }

    if (name == "opensnopbtn") {
        TouchActivity();
        CMediaLink::GetInstance().OpenVideoModeCutPngPath();
        ReportStat(kStatScreenshotFolder);
        return false;
    }

    if (name == "menubtn") {
        TouchActivity();
        ToggleExtraBar();  // reports its own usage event
        return false;
    }

    if (IsOneOf(name, "scanbtn", "exscanbtn")) {
        TouchActivity();
        if (params.nScanQRUser != 0) {
            const std::string text = BuildOpenScanQrUiMessage(params.nOrderID);
            if (params.nShowMult == kSyncRunning) {
                PostToParent(CMsgQueue::kInputEvent, text);
            } else {
                CMediaLink::GetInstance().OpenScanQRUI(text);
            }
        } else {
            PostToParent(CMsgQueue::kServiceRequest, BuildNoScanRightNotice(params.nOrderID));
        }
        ReportStat(kStatScan);
        return false;
    }

    if (IsOneOf(name, "shakebtn", "exshakebtn")) {
        TouchActivity();
        if (params.nShakeUser != 0) {
            const std::string text = BuildShakeMessage(params.nOrderID, params.szDevName);
            if (params.nShowMult == kSyncRunning) {
                PostToParent(CMsgQueue::kInputEvent, text);
            } else {
                CMediaLink::GetInstance().ShakeDevice(text);
            }
        } else {
            PostToParent(CMsgQueue::kServiceRequest, BuildServiceRequest(params.nOrderID, kServiceCodeShake));
        }
        ReportStat(kStatShake);
        return false;
    }

    if (IsOneOf(name, "rootbtn", "exrootbtn")) {
        TouchActivity();
        if (params.nRootUser != 0) {
            PostToParent(CMsgQueue::kRootSwitch, std::string());
        } else {
            PostToParent(CMsgQueue::kServiceRequest, BuildServiceRequest(params.nOrderID, kServiceCodeRoot));
        }
        // The phone's ROOT mode changes only through the parent client, which relaunches the
        // window with the new "nIsRoot"; until then the switch shows the old state.
        tool_pacing::RequestSelectionReset();
        ReportStat(kStatRoot);
        return false;
    }

    return false;
}
