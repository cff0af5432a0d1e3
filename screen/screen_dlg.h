// CScreenDlg: the one visible window of the program. It shows the phone's screen (the video
// surface, or still pictures in preview mode), the title bar with the group-sync and preview
// switches, the tool column and, in the recording modes, the recording bar.
//
// Its members are defined in several files, one concern each:
//   screen/screen_dlg.cpp        set-up, parameters, window messages, close procedure
//   screen/screen_layout.cpp     mode layouts, switches, size limits, tool column, orientation
//   screen/screen_geometry.cpp   the saved window size
//   screen/idle_watch.cpp        the cut of the video after a long time without input
//   screen/report_stat.cpp       usage events for the statistics program
//   video/screen_video.cpp       the video surface, its stop and the error display
//   screen/screen_input.cpp      touches, keys, text and clipboard
//   screen/screen_tools.cpp      the tool buttons
//   screen/inbound_commands.cpp  what the parent client and the console send
//   recording/recording_window.cpp  recording bar, playback and macro modes
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/launch_params.h"
#include "app/screen_window.h"
#include "interfaces/parent_messages.h"
#include "ui/skin_window.h"

class CMsgQueue;
class CVedioUI;
class CIdleWatch;
class CRecodeDlg;
class CRecodeStore;

// Status of the video surface.
enum SurfaceStatus : int {
    Live = 0,
    Stopped = 1,
    Unsupported = 3,
    ConnectFailed = 4,
    IdleCut = 7,
};

// Window modes ("nVideoMode" of the launch object).
constexpr int kNormalMode = 0;
constexpr int kRecordingMode = 1;  // the recording bar
constexpr int kPlaybackMode = 2;   // a plan is played back, with its countdown
constexpr int kMacroMode = 3;      // a macro plan runs

class CScreenDlg : public ui::CSkinWindow, public IScreenWindow {
public:
    static constexpr const char* kWindowClass = "ScreenWnd";
    static constexpr int kRecordingBarHeight = 30;
    static constexpr int kExtraColumnWidth = 30;

    CScreenDlg(const LaunchParams& params, const std::string& launchText, CMsgQueue& queue);
    ~CScreenDlg() override;

    // The one screen window while its native window exists, else nullptr. Any thread; the
    // object itself may be used from other threads only through the members marked so.
    static CScreenDlg* Current();
    // Its native window, or nullptr. Any thread.
    static HWND CurrentHandle();

    // ---- IScreenWindow ----
    bool CreateAndShow() override;
    void StartVideoOrPreview() override;  // video/screen_video.cpp
    HWND Handle() const override { return GetHWND(); }
    void CurrentIds(int& nWinID, int& nOrderID) const override;
    void RecordingStartAction() override;  // recording/recording_window.cpp
    void RecordingPauseAction() override;
    void RecordingStopAction() override;
    void OnClipboardChanged() override;  // screen/screen_input.cpp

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
    // Changes one value of the live parameters (the window thread's own switches).
    template <class F>
    void EditParams(F&& edit) {
        std::lock_guard<std::mutex> guard(paramsLock_);
        edit(params_);
    }
    bool RestartPending() const { return restartPending_.load(); }
    void SetRestartPending(bool pending) { restartPending_ = pending; }

    // ---- services for the other parts of the window (any thread) ----
    void PostToParent(int kind, const std::string& text);
    // Starts the statistics program with the event code (only when "nOrderID" is not 0).
    void ReportStat(int code);
    // Carries work to the window thread; false (task dropped) when the window is gone.
    static bool PostTask(std::function<void(CScreenDlg& screen)> task);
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
    CMsgQueue& Queue() { return queue_; }

    // ---- layout (window thread; screen/screen_layout.cpp) ----
    void UpdateTitle();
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

    // ---- mode layouts, recording bar, playback and macro modes (recording/recording_window.cpp) ----
    void ShowRecordingLayout();
    void ShowPlaybackLayout();
    void ShowMacroLayout();
    // F4/"start", F5/"pause", F6/"stop": each acts only when the mode and the store allow.
    void StartRecording();
    void PauseRecording();
    void StopRecording();
    // "stop" in playback mode / "macrobtn": tell the parent client and leave the mode.
    void StopPlayback();
    void StopMacroPlan();
    // The recording store the window drives: the process's store unless one was set (tests).
    CRecodeStore& RecodeStore() const;
    void SetRecodeStore(CRecodeStore* store) { recodeStore_ = store; }
    // The open naming dialog, or nullptr.
    CRecodeDlg* RecodeDlg() const { return recodeDlg_; }
    // The naming dialog went; with resetBar the recording bar returns to its start.
    void RecodeDlgGone(CRecodeDlg* dialog, bool resetBar);
    // Period of the recording clock and the playback countdown (1000 ms); tests shorten it.
    static void SetRecordingTimerPeriod(UINT milliseconds);

    // ---- idle cut (screen/idle_watch.cpp) ----
    void StartIdleWatch();
    void StopIdleWatch();

    // ---- video (video/screen_video.cpp) ----
    CVedioUI* Surface() const { return surface_; }
    void SetSurface(CVedioUI* surface) { surface_ = surface; }
    // Status of the surface; Stopped when there is none. Any thread.
    int SurfaceStatusNow() const;
    // Hands the orientation to the surface (and so to the player).
    void SetSurfaceRotation(int value);
    void StopVideo(int status);
    // Error display of a JSON note (takes ownership of the text).
    void ShowErrorNote(char* text);

    // ---- close ----
    void CloseScreen(int reason);
    static bool ClosingStarted();

private:
    // Hooks of the other parts of the window; each returns true when it handled the event.
    bool HandleToolNotify(ui::TNotifyUI& msg);       // screen/screen_tools.cpp
    bool HandleKeyButtonNotify(ui::TNotifyUI& msg);  // screen/screen_input.cpp
    bool HandleRecordingNotify(ui::TNotifyUI& msg);  // recording/recording_window.cpp
    bool HandleInputMessage(UINT message, WPARAM wParam, LPARAM lParam,
                            LRESULT& result);  // screen/screen_input.cpp
    bool HandleInboundMessage(UINT message, WPARAM wParam, LPARAM lParam,
                              LRESULT& result);  // screen/inbound_commands.cpp
    bool HandleRecordingTimer(WPARAM timerId);   // recording/recording_window.cpp
    // Asked before a close while recording; false keeps the window.
    bool ConfirmCloseWhileRecording();  // recording/recording_window.cpp
    // One step of the playback countdown: shows the remaining seconds, then counts one down.
    void CountdownStep();  // recording/recording_window.cpp

    void SetUpWindow();
    void OnSize();
    void OnMove();
    void BringToFront();
    void ShakeWindow();
    void OnCloseRequest(WPARAM reason, bool& handled);
    void LoadGeometry();
    void SaveGeometry();

    mutable std::mutex paramsLock_;
    LaunchParams params_;     // guarded by paramsLock_
    std::string launchText_;  // guarded by paramsLock_
    CMsgQueue& queue_;        // borrowed: the controller's queue

    int width_ = 480;   // portrait width without the bar
    int height_ = 830;  // portrait height without the bar
    std::atomic<int> orientation_{3};
    bool extraBarShown_ = false;
    std::atomic<bool> restartPending_{false};
    std::atomic<int64_t> lastActivity_{0};
    std::atomic<HWND> console_{nullptr};
    CVedioUI* surface_ = nullptr;  // owned by the control tree
    bool surfaceMade_ = false;     // the layout's "Vedio" control has been built
    std::unique_ptr<CIdleWatch> idleWatch_;
    CRecodeStore* recodeStore_ = nullptr;  // borrowed; nullptr: the process's store
    CRecodeDlg* recodeDlg_ = nullptr;      // the open naming dialog (deletes itself), or nullptr
};
