/*
 * Connects the console's shell commands, the media library's shell and transfer answers,
 * upload-state notices and the local QR scan to whatever screen window is current at each call.
 * One process-wide CShellCommand handles them all. It is built on first use over a static
 * CShellContext, the media library's shell functions and the OBS link. Before every call into it,
 * RefreshContext copies the current window's state into that context. InstallToolLinks registers
 * the callbacks, and the QR scan and console start look the window up again inside each callback
 * instead of holding it.
 */
#include "screen/tool_links.h"

#include "app/main_wnd.h"
#include "app/msg_queue.h"
#include "screen/inbound_commands.h"
#include "screen/screen_dlg.h"
#include "tools/console_start.h"
#include "tools/obs_link.h"
#include "tools/qr_scan.h"
#include "tools/shell_command.h"
#include "tools/shell_context.h"
#include "video/media_link.h"

namespace {

// The media library's shell and transfer functions, for the console's commands.
class CMediaShellPort : public IShellMediaPort {
public:
    // Each one forwards the JSON text unchanged to the media library singleton.
    void AdbShell(const std::string& json) override { CMediaLink::GetInstance().AdbShell(json); }
    void AdbPush(const std::string& json) override { CMediaLink::GetInstance().AdbPush(json); }
    void AdbInstall(const std::string& json) override { CMediaLink::GetInstance().AdbInstall(json); }
    void AdbPull(const std::string& json) override { CMediaLink::GetInstance().AdbPull(json); }
};

// This is a function-local static, so it is built once and shared, and the state RefreshContext
// writes is the state Shell() reads.
CShellContext& Context() {
    static CShellContext context;
    return context;
}

// The command keeps `media` and the context, both function-local statics built before it, so they
// outlive it.
CShellCommand& Shell() {
    static CMediaShellPort media;
    static CShellCommand command(media, CObsLink::GetInstance(), Context());
    return command;
}

// The console's commands and the libraries' answers read the window as it is at that moment:
// its launch values change with every relaunch, its console can come and go.
void RefreshContext() {
    CShellContext& context = Context();
    CScreenDlg* screen = CScreenDlg::Current();
    // With no screen window only the window state is cleared; launch values, console and
    // controller windows keep what the last refresh set.
    if (screen == nullptr) {
        context.SetWindowState(false, false);
        return;
    }
    context.SetWindowState(true, screen->Surface() != nullptr);
    // The parameters are copied once, so the four launch values come from one snapshot.
    const LaunchParams params = screen->Params();
    context.SetLaunchValues(params.nOrderID, params.szDeviceSigner, params.PostFolderName, params.szUCID);
    context.SetConsoleWindow(screen->ConsoleWindow());
    CMainWnd* controller = CMainWnd::Existing();
    // The controller handle becomes nullptr when no controller window exists.
    context.SetControllerWindow(controller != nullptr ? controller->Handle() : nullptr);
}

// This upload-state sink refreshes the context before it hands the text to the shell command.
class CRefreshingUploadSink : public IUploadStateSink {
public:
    void OnUploadState(const std::string& text) override {
        RefreshContext();
        Shell().OnUploadState(text);
    }
};

void ScanLocalQrForScreen() {
    CScreenDlg* screen = CScreenDlg::Current();
    // Nothing is scanned when no screen window exists.
    if (screen == nullptr) return;
    const LaunchParams params = screen->Params();
    // The order ID, host and owner are fixed when the scan starts. The callbacks below look up the
    // current window at each call, so they follow a relaunch and give 0 or do nothing once the
    // window is gone.
    QrScanLinks links;
    links.owner = screen->GetHWND();
    links.nOrderID = params.nOrderID;
    links.szDeviceTcpHost = params.szDeviceTcpHost;
    links.showMult = [] {
        CScreenDlg* current = CScreenDlg::Current();
        return current != nullptr ? current->Params().nShowMult : 0;
    };
    links.postToParent = [](const std::string& text) {
        if (CScreenDlg* current = CScreenDlg::Current()) current->PostToParent(CMsgQueue::kInputEvent, text);
    };
    links.sendScanQrCode = [](const std::string& text) { CMediaLink::GetInstance().SendScanQRCode(text); };
    ScanLocalQr(links);
}

}  // namespace

void InstallToolLinks() {
    // The sink is static because the OBS link keeps its address for every later notice.
    static CRefreshingUploadSink uploadSink;
    CObsLink::GetInstance().SetUploadStateSink(&uploadSink);
    inbound::SetShellCommandHandler([](const std::string& text) {
        RefreshContext();
        Shell().HandleShellCommand(text);
    });

    CMediaLink& media = CMediaLink::GetInstance();
    // This is a copy of the current event set. Only the four fields set below change, the rest
    // keep what earlier set-up gave them, and SetEvents stores the copy back.
    CMediaEvents events = media.Events();
    events.shellResult = [](const std::string& text) {
        RefreshContext();
        Shell().OnShellResult(text);
    };
    events.transferResult = [](const std::string& text) {
        RefreshContext();
        Shell().OnTransferResult(text);
    };
    // The console is started with the screen's window and its launch device name, read at the
    // moment the library asks.
    events.startConsole = [](CScreenDlg& screen) {
        return StartShellConsole(screen.GetHWND(), screen.Params().szDevName);
    };
    events.scanLocalQr = &ScanLocalQrForScreen;
    media.SetEvents(events);
}
