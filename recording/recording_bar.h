// CRecordingBar: the recording bar under the phone's screen and the window's recording (1),
// playback (2) and macro-plan (3) modes: the bar's layouts, its clock and the playback countdown,
// start, pause and stop of a recording, the naming dialog, and the stop buttons of playback and
// macro plan. The phone window owns one and hands it the window's clicks and timers.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "common/launch_params.h"
#include "ui/skin_window.h"

class CRecodeDlg;
class CRecodeStore;

// What the bar needs of the window that holds it.
class IRecordingBarHost {
public:
    virtual ~IRecordingBarHost() = default;
    // The window: the bar's controls are found in it by name, its timers run on it, and it owns
    // the naming dialog and the boxes.
    virtual ui::CSkinWindow& BarWindow() = 0;
    // The window's live launch values, and a change of them ("nVideoMode", "nRecodeTime").
    virtual LaunchParams Params() const = 0;
    virtual void EditParams(const std::function<void(LaunchParams&)>& edit) = 0;
    virtual void PostToParent(int kind, const std::string& text) = 0;
    virtual void ReportStat(int code) = 0;
    // The user did something: the idle watch starts counting again.
    virtual void TouchActivity() = 0;
    // The macro plan ended: the window shows its normal tool column again.
    virtual void RestoreNormalLayout() = 0;
};

class CRecordingBar {
public:
    // `host` is borrowed and outlives the bar.
    explicit CRecordingBar(IRecordingBarHost& host) : host_(host) {}
    CRecordingBar(const CRecordingBar&) = delete;
    CRecordingBar& operator=(const CRecordingBar&) = delete;

    // ---- layouts (window thread) ----
    void ShowRecordingLayout();
    void ShowPlaybackLayout();
    void ShowMacroLayout();
    // The normal mode: the bar hidden, its clock and countdown stopped.
    void Hide();

    // ---- recording: F4/"start", F5/"pause", F6/"stop"; each acts only when the mode and the
    // store allow ----
    void StartRecording();
    void PauseRecording();
    void StopRecording();
    // "stop" in playback mode / "macrobtn": tell the parent client and leave the mode.
    void StopPlayback();
    void StopMacroPlan();
    // Asked before the window closes while recording; false keeps the window.
    bool ConfirmCloseWhileRecording();

    // ---- the window's events; each returns true when it was the bar's ----
    bool HandleNotify(ui::TNotifyUI& msg);
    bool HandleTimer(WPARAM timerId);

    // The recording store the bar drives: the process's store unless one was set (tests).
    CRecodeStore& RecodeStore() const;
    void SetRecodeStore(CRecodeStore* store) { store_ = store; }
    // The open naming dialog, or nullptr.
    CRecodeDlg* RecodeDlg() const { return recodeDlg_; }
    // The naming dialog went; with resetBar the recording bar returns to its start.
    void RecodeDlgGone(CRecodeDlg* dialog, bool resetBar);
    // For the naming dialog: the window that owns it, the usage events and the parent link.
    HWND OwnerWindow() { return host_.BarWindow().GetHWND(); }
    void ReportStat(int code) { host_.ReportStat(code); }
    void PostToParent(int kind, const std::string& text) { host_.PostToParent(kind, text); }

    // Period of the recording clock and the playback countdown (1000 ms); tests shorten it.
    static void SetTimerPeriod(UINT milliseconds);

private:
    // One step of the playback countdown: shows the remaining seconds, then counts one down.
    void CountdownStep();
    void KillTimers();

    IRecordingBarHost& host_;          // borrowed
    CRecodeStore* store_ = nullptr;    // borrowed; nullptr: the process's store
    CRecodeDlg* recodeDlg_ = nullptr;  // the open naming dialog (deletes itself), or nullptr
};
