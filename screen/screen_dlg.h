// CScreenDlg: the one visible window of the program. It keeps the window itself: its launch
// values, layout, sizes, title-bar switches, tool column and close procedure. Each concern it
// hosts is an object of its own that the window owns and hands its events to:
//   CScreenVideo      (screen/screen_video)      the video surface, its start and stop, the error display
//   CScreenInput      (screen/screen_input)      touches, keys, text, input method and clipboard
//   CScreenTools      (screen/screen_tools)      the tool buttons and title-bar switches
//   CRecordingBar     (recording/recording_bar)  recording bar, playback and macro modes
//   CInboundCommands  (screen/inbound_commands)  what the parent client and the console send
//   CLibraryLinks     (screen/library_links)     the outside libraries' events and the media port
//   CIdleWatch        (screen/idle_watch)        the cut of the video after a long time without input
// Its own members are defined in screen_dlg.cpp (set-up, messages, close), screen_layout.cpp
// (mode layouts, switches, size limits, tool column, orientation) and screen_geometry.cpp (the
// saved window size).
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "common/launch_params.h"
#include "common/parent_link.h"
#include "screen/screen_window.h"
#include "ui/skin_window.h"

class CVedioUI;
class CIdleWatch;
class CInboundCommands;
class CLibraryLinks;
class CRecordingBar;
class CScreenInput;
class CScreenRecordingHost;
class CScreenTools;
class CScreenVideo;

class CScreenDlg : public ui::CSkinWindow, public IScreenWindow {
public:
    static constexpr const char* kWindowClass = "ScreenWnd";
    static constexpr int kRecordingBarHeight = 30;
    static constexpr int kExtraColumnWidth = 30;

    // `parent` is borrowed: the controller's queue, which outlives the window.
    CScreenDlg(const LaunchParams& params, const std::string& launchText, IParentLink& parent);
    ~CScreenDlg() override;

    // ---- IScreenWindow ----
    bool CreateAndShow() override;
    void StartVideoOrPreview() override;
    HWND Handle() const override { return GetHWND(); }
    void CurrentIds(int& nWinID, int& nOrderID) const override;
    void RecordingStartAction() override;
    void RecordingPauseAction() override;
    void RecordingStopAction() override;
    void OnClipboardChanged() override;

    // ---- toolkit window ----
    const char* GetWindowClassName() const override { return kWindowClass; }
    std::string GetSkinFile() override { return "screen.xml"; }
    ui::CControlUI* CreateControl(const std::string& type) override;
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
    void OnFinalMessage(HWND hwnd) override;

    // ---- parameters (any thread) ----
    LaunchParams Params() const;
    std::string LaunchText() const;
    // Copies the launch values; "nShowMult" only when keepShowMult is false; "nVideoMode",
    // "nPngMode" and "nRecodeTime" only while no restart is pending.
    void SetParams(const LaunchParams& params, bool keepShowMult);
    void SetLaunchText(const std::string& text);
    // Changes values of the live parameters (the window thread's own switches).
    template <class F>
    void EditParams(F&& edit) {
        std::lock_guard<std::mutex> guard(paramsLock_);
        edit(params_);
    }
    bool RestartPending() const { return restartPending_.load(); }
    void SetRestartPending(bool pending) { restartPending_ = pending; }

    // ---- services for the concerns (any thread) ----
    void PostToParent(int kind, const std::string& text);
    // The controller window (nullptr without one).
    HWND ControllerWindow() const { return parent_.SenderWindow(); }
    // Starts the statistics program with the event code (only when "nOrderID" is not 0).
    void ReportStat(int code);
    // lastActivity ← now (seconds since 1970).
    void TouchActivity();
    int64_t LastActivity() const { return lastActivity_.load(); }
    void SetLastActivity(int64_t seconds) { lastActivity_ = seconds; }
    // The shell console's window, or nullptr.
    HWND ConsoleWindow() const { return console_.load(); }
    // Any thread; a console that appears is placed beside the window at once.
    void SetConsoleWindow(HWND console);
    int Orientation() const { return orientation_.load(); }
    bool ExtraBarShown() const { return extraBarShown_; }

    // ---- layout (window thread; screen/screen_layout.cpp) ----
    void UpdateTitle();
    // The layout of the window's mode ("nVideoMode"): normal, recording (left as it is with
    // keepRecordingBar), playback or macro plan.
    void ShowModeLayout(bool keepRecordingBar);
    void ShowNormalLayout();
    void UpdateSyncButton();
    void UpdatePreviewUi(bool resetSelection);
    void UpdateRootButton();
    void ApplySizeLimits();
    void LayoutToolbar();
    void SetOrientation(int value);
    void ToggleExtraBar();
    // Height of the recording bar in the current mode (30 in modes 1 and 2, else 0).
    int BarHeight() const;
    // Window size (width × height without the bar, portrait terms) from the geometry file.
    int SavedWidth() const { return width_; }
    int SavedHeight() const { return height_; }

    // ---- idle cut (screen/idle_watch.cpp) ----
    void StartIdleWatch();
    void StopIdleWatch();

    // ---- the hosted concerns ----
    CScreenVideo& Video() { return *video_; }
    CScreenInput& Input() { return *input_; }
    CRecordingBar& RecordingBar() { return *recordingBar_; }
    CInboundCommands& Inbound() { return *inbound_; }
    // The video surface, or nullptr; its status (Stopped when there is none, any thread); a stop.
    CVedioUI* Surface() const;
    int SurfaceStatusNow() const;
    void StopVideo(int status);

    // ---- close ----
    void CloseScreen(int reason);
    static bool ClosingStarted();

private:
    void SetUpWindow();
    void OnSize();
    void OnMove();
    void BringToFront();
    void ShakeWindow();
    void OnCloseRequest(WPARAM reason, bool& handled);
    // The posted messages of interfaces/parent_messages.h and the posted tasks.
    bool HandlePostedMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void LoadGeometry();
    void SaveGeometry();

    mutable std::mutex paramsLock_;
    LaunchParams params_;     // guarded by paramsLock_
    std::string launchText_;  // guarded by paramsLock_
    IParentLink& parent_;     // borrowed: the controller's queue

    int width_ = 480;   // portrait width without the bar
    int height_ = 830;  // portrait height without the bar
    std::atomic<int> orientation_{3};
    bool extraBarShown_ = false;
    std::atomic<bool> restartPending_{false};
    std::atomic<int64_t> lastActivity_{0};
    std::atomic<HWND> console_{nullptr};

    // The concerns, owned; made with the window object, in this order.
    std::unique_ptr<CScreenVideo> video_;
    std::unique_ptr<CScreenInput> input_;
    std::unique_ptr<CScreenTools> tools_;
    std::unique_ptr<CScreenRecordingHost> recordingHost_;
    std::unique_ptr<CRecordingBar> recordingBar_;
    std::unique_ptr<CInboundCommands> inbound_;
    std::unique_ptr<CLibraryLinks> links_;
    std::unique_ptr<CIdleWatch> idleWatch_;
};
