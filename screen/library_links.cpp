#include "screen/library_links.h"

#include "recording/recode_store.h"
#include "screen/clipboard_sync.h"
#include "screen/screen_dlg.h"
#include "tools/console_start.h"
#include "tools/obs_link.h"
#include "tools/qr_scan.h"
#include "tools/shell_command.h"
#include "tools/shell_context.h"
#include "ui/image_cache.h"
#include "video/media_link.h"

namespace {

// The media library's shell and transfer functions, for the console's commands.
class CMediaShellPort : public IShellMediaPort {
public:
    void AdbShell(const std::string& json) override { CMediaLink::GetInstance().AdbShell(json); }
    void AdbPush(const std::string& json) override { CMediaLink::GetInstance().AdbPush(json); }
    void AdbInstall(const std::string& json) override { CMediaLink::GetInstance().AdbInstall(json); }
    void AdbPull(const std::string& json) override { CMediaLink::GetInstance().AdbPull(json); }
};

CShellContext& Context() {
    static CShellContext context;
    return context;
}

CShellCommand& Shell() {
    static CMediaShellPort media;
    static CShellCommand command(media, CObsLink::GetInstance(), Context());
    return command;
}

// The console's commands and the libraries' answers read the window as it is at that moment:
// its launch values change with every relaunch, its console can come and go, and it may be gone.
void RefreshContext() {
    CShellContext& context = Context();
    const bool attached = media_port::With([&](IMediaWindow& window) {
        context.SetWindowState(true, window.HasSurface());
        const LaunchParams params = window.Params();
        context.SetLaunchValues(params.nOrderID, params.szDeviceSigner, params.PostFolderName, params.szUCID);
        context.SetConsoleWindow(window.ConsoleWindow());
        context.SetControllerWindow(window.ControllerWindow());
    });
    if (!attached) context.SetWindowState(false, false);
}

class CRefreshingUploadSink : public IUploadStateSink {
public:
    void OnUploadState(const std::string& text) override {
        RefreshContext();
        Shell().OnUploadState(text);
    }
};

// The phone's scan screen asks for a code from a picture on this computer (library's thread).
void ScanLocalQrForWindow() {
    QrScanLinks links;
    const bool attached = media_port::With([&](IMediaWindow& window) {
        const LaunchParams params = window.Params();
        links.owner = window.Window();
        links.nOrderID = params.nOrderID;
        links.szDeviceTcpHost = params.szDeviceTcpHost;
    });
    if (!attached) return;
    // Read when the code is routed, after the dialog closed: the window may have changed meanwhile.
    links.showMult = [] {
        int showMult = 0;
        media_port::With([&](IMediaWindow& window) { showMult = window.Params().nShowMult; });
        return showMult;
    };
    links.postToParent = [](const std::string& text) {
        media_port::With([&](IMediaWindow& window) { window.PostToParent(ParentPost::kInputEvent, text); });
    };
    links.sendScanQrCode = [](const std::string& text) { CMediaLink::GetInstance().SendScanQRCode(text); };
    ScanLocalQr(links);
}

}  // namespace

void RunConsoleCommand(const std::string& text) {
    RefreshContext();
    Shell().HandleShellCommand(text);
}

CLibraryLinks::~CLibraryLinks() {
    media_port::Detach(this);
}

void CLibraryLinks::Attach() {
    static CRefreshingUploadSink uploadSink;
    CObsLink::GetInstance().SetUploadStateSink(&uploadSink);

    CMediaLink& media = CMediaLink::GetInstance();
    CMediaEvents events = media.Events();
    events.recodeCommand = [](const char* text) { CRecodeStore::GetInstance().AddCommand(text); };
    events.clipboardText = [](const std::string& text) {
        // The controller (the clipboard viewer) owns what the program writes; a window of this
        // process without one.
        HWND owner = nullptr;
        media_port::With([&](IMediaWindow& window) {
            owner = window.ControllerWindow() != nullptr ? window.ControllerWindow() : window.Window();
        });
        SetClipboardText(owner, text);
    };
    events.shellResult = [](const std::string& text) {
        RefreshContext();
        Shell().OnShellResult(text);
    };
    events.transferResult = [](const std::string& text) {
        RefreshContext();
        Shell().OnTransferResult(text);
    };
    events.startConsole = [](HWND window, const std::string& deviceName) {
        return StartShellConsole(window, deviceName);
    };
    events.scanLocalQr = &ScanLocalQrForWindow;
    media.SetEvents(events);

    media_port::Attach(this);
}

void CLibraryLinks::Detach() {
    media_port::Detach(this);
}

LaunchParams CLibraryLinks::Params() const {
    return screen_.Params();
}

std::string CLibraryLinks::LaunchText() const {
    return screen_.LaunchText();
}

HWND CLibraryLinks::Window() const {
    return screen_.GetHWND();
}

bool CLibraryLinks::HasSurface() const {
    return screen_.Surface() != nullptr;
}

HWND CLibraryLinks::ConsoleWindow() const {
    return screen_.ConsoleWindow();
}

void CLibraryLinks::SetConsoleWindow(HWND console) {
    screen_.SetConsoleWindow(console);
}

HWND CLibraryLinks::ControllerWindow() const {
    return screen_.ControllerWindow();
}

void CLibraryLinks::PostToParent(int kind, const std::string& text) {
    screen_.PostToParent(kind, text);
}

void CLibraryLinks::ShowPreviewPicture(const std::string& path) {
    ui::CControlUI* picture = screen_.FindControl("picbk");
    if (picture == nullptr) return;
    picture->SetBkImage(std::string());
    // The file keeps its name from picture to picture: decode it anew.
    ui::DropImage(path);
    picture->SetBkImage(path);
    picture->Invalidate();
}
