// CLibraryLinks: the phone window's links to the outside libraries. It is the window's side of
// the media port (video/media_port.h), through which the libraries' threads reach the window; it
// hands the media library's events to where they belong (the phone's clipboard, the recording
// store, the shell console's results and transfers, the console's start, the local QR scan); and
// it connects the upload library's callbacks and the console's commands to the shell command
// handling, which lives as long as the process.
#pragma once

#include <windows.h>

#include <string>

#include "video/media_port.h"

class CScreenDlg;

class CLibraryLinks : public IMediaWindow {
public:
    // `screen` is borrowed: the window that owns this object.
    explicit CLibraryLinks(CScreenDlg& screen) : screen_(screen) {}
    CLibraryLinks(const CLibraryLinks&) = delete;
    CLibraryLinks& operator=(const CLibraryLinks&) = delete;
    ~CLibraryLinks() override;

    // Window thread: once the native window exists (the libraries' events are connected and the
    // window is attached to the media port), and as it goes (detached).
    void Attach();
    void Detach();

    // ---- IMediaWindow (any thread) ----
    LaunchParams Params() const override;
    std::string LaunchText() const override;
    HWND Window() const override;
    bool HasSurface() const override;
    HWND ConsoleWindow() const override;
    void SetConsoleWindow(HWND console) override;
    HWND ControllerWindow() const override;
    void PostToParent(int kind, const std::string& text) override;
    void ShowPreviewPicture(const std::string& path) override;

private:
    CScreenDlg& screen_;  // borrowed
};

// A console command (WM_COPYDATA 3000), on the command's own thread: completed with the window's
// launch values and carried out through the libraries.
void RunConsoleCommand(const std::string& text);
