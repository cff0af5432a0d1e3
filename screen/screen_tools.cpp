// The tool column and the title-bar switches: preview, group sync, refresh, screenshot and its
// folder, the extra column, scan, shake and the ROOT switch.
#include "screen/screen_tools.h"

#include <string>

#include "common/main_log.h"
#include "common/message_box.h"
#include "screen/screen_dlg.h"
#include "screen/tool_messages.h"
#include "screen/tool_pacing.h"
#include "tools/qr_scan.h"
#include "ui/button.h"
#include "video/surface_status.h"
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

bool CScreenTools::HandleNotify(ui::TNotifyUI& msg) {
    CScreenDlg& screen = screen_;
    if (msg.type == "selectchanged") {
        // An option whose click was refused, or whose state belongs to the parent client
        // (ROOT), returns to what the model says.
        if (tool_pacing::TakeSelectionReset()) {
            screen.UpdatePreviewUi(true);
            screen.UpdateRootButton();
        }
        return false;
    }
    if (msg.type != "click" || msg.sender == nullptr) return false;
    const std::string name = msg.sender->GetName();
    const LaunchParams params = screen.Params();

    if (name == "pngbtn" || name == "restartbtn") {
        if (!tool_pacing::TryRateLimitedAction()) {
            ShowMessageTip(screen.GetHWND(), kTooFrequentTip);
            // The option flips after this click; let it flip back.
            if (name == "pngbtn") tool_pacing::RequestSelectionReset();
            return true;  // refused: no activity, no default handling
        }
        LogClick(name);
        screen.TouchActivity();
        if (name == "pngbtn") {
            const int pngMode = WasSelected(msg) ? 1 : 0;
            screen.EditParams([&](LaunchParams& p) { p.nPngMode = pngMode; });
            screen.ReportStat(pngMode == 1 ? kStatPreviewOn : kStatPreviewOff);
            screen.UpdatePreviewUi(false);
        } else {
            screen.ReportStat(kStatRefresh);
        }
        // The parent client answers the restart request with a relaunch, which starts the
        // video or the preview again in the window's own mode.
        screen.SetRestartPending(true);
        screen.StopVideo(Stopped);
        screen.PostToParent(ParentPost::kRestart, std::string());
        return false;
    }

    if (name == "multbtn") {
        screen.TouchActivity();
        const int showMult = WasSelected(msg) ? kSyncPaused : kSyncRunning;
        screen.EditParams([&](LaunchParams& p) { p.nShowMult = showMult; });
        screen.ReportStat(showMult == kSyncPaused ? kStatSyncPaused : kStatSyncRunning);
        screen.UpdateSyncButton();
        return false;
    }

    if (name == "snopshotbtn") {
        screen.TouchActivity();
        // Always the media library, also while group sync runs: the picture is taken on this
        // computer. Its callback shows the tip.
        CMediaLink::GetInstance().GetVideoModeCutPng(
            BuildScreenshotRequest(params.nOrderID, params.szDeviceTcpHost));
        screen.ReportStat(kStatScreenshot);
        return false;
    }

    if (name == "opensnopbtn") {
        screen.TouchActivity();
        CMediaLink::GetInstance().OpenVideoModeCutPngPath();
        screen.ReportStat(kStatScreenshotFolder);
        return false;
    }

    if (name == "menubtn") {
        screen.TouchActivity();
        screen.ToggleExtraBar();  // reports its own usage event
        return false;
    }

    if (IsOneOf(name, "scanbtn", "exscanbtn")) {
        screen.TouchActivity();
        if (params.nScanQRUser != 0) {
            const std::string text = BuildOpenScanQrUiMessage(params.nOrderID);
            if (params.nShowMult == kSyncRunning) {
                screen.PostToParent(ParentPost::kInputEvent, text);
            } else {
                CMediaLink::GetInstance().OpenScanQRUI(text);
            }
        } else {
            screen.PostToParent(ParentPost::kServiceRequest, BuildNoScanRightNotice(params.nOrderID));
        }
        screen.ReportStat(kStatScan);
        return false;
    }

    if (IsOneOf(name, "shakebtn", "exshakebtn")) {
        screen.TouchActivity();
        if (params.nShakeUser != 0) {
            const std::string text = BuildShakeMessage(params.nOrderID, params.szDevName);
            if (params.nShowMult == kSyncRunning) {
                screen.PostToParent(ParentPost::kInputEvent, text);
            } else {
                CMediaLink::GetInstance().ShakeDevice(text);
            }
        } else {
            screen.PostToParent(ParentPost::kServiceRequest,
                                BuildServiceRequest(params.nOrderID, kServiceCodeShake));
        }
        screen.ReportStat(kStatShake);
        return false;
    }

    if (IsOneOf(name, "rootbtn", "exrootbtn")) {
        screen.TouchActivity();
        if (params.nRootUser != 0) {
            screen.PostToParent(ParentPost::kRootSwitch, std::string());
        } else {
            screen.PostToParent(ParentPost::kServiceRequest,
                                BuildServiceRequest(params.nOrderID, kServiceCodeRoot));
        }
        // The phone's ROOT mode changes only through the parent client, which relaunches the
        // window with the new "nIsRoot"; until then the switch shows the old state.
        tool_pacing::RequestSelectionReset();
        screen.ReportStat(kStatRoot);
        return false;
    }

    return false;
}
