/*
 * Shows the recording bar's controls on the host window and passes the user's start, pause and
 * stop to the recording store. Clicks and timer ticks arrive through HandleNotify and HandleTimer.
 * Each action first checks the window's mode (nVideoMode) and the store's state, so a click in the
 * wrong mode or state does nothing. While recording, timer 1 refreshes the clock from the store's
 * elapsed seconds; during playback, timer 2 counts nRecodeTime down. Stopping opens the naming
 * dialog, which reports its end back through RecodeDlgGone.
 */
#include "recording/recording_bar.h"

#include <atomic>

#include "common/message_box.h"
#include "common/parent_link.h"
#include "recording/bar_clock.h"
#include "recording/recode_dlg.h"
#include "recording/recode_store.h"
#include "recording/recording_texts.h"

namespace {

// Both timers run on the bar's window; the ids only need to differ from each other and from the
// window's other timers.
constexpr UINT_PTR kClockTimer = 1;
constexpr UINT_PTR kCountdownTimer = 2;
// The period is read when SetTimer is called, so a change reaches only timers started after it; it
// is shared by every bar in this process.
std::atomic<UINT> g_timerPeriod{1000};

// Usage codes handed to ReportStat when a recording starts, pauses and stops.
constexpr int kStatRecordingStarted = 100013;
constexpr int kStatRecordingPaused = 100014;
constexpr int kStatRecordingStopped = 100015;

// What the special modes take away: the switches, the tools and the extra column (which only
// repeats tools).
const char* const kToolsOutsideNormalMode[] = {"pngbtn",      "multbtn",     "macrobtn",      "snopshotbtn",
                                               "opensnopbtn", "volumeupbtn", "volumedownbtn", "menubtn",
                                               "scanbtn",     "shakebtn",    "rootbtn",       "toolsexbk"};
// Shown in the recording layout and hidden in the playback and macro layouts.
const char* const kPhoneKeys[] = {"returnbtn", "homebtn", "progressbtn"};

// A control that the skin does not have is skipped rather than treated as an error; SetText below
// does the same.
void SetShown(ui::CSkinWindow& window, const char* name, bool shown) {
    if (ui::CControlUI* control = window.FindControl(name)) control->SetVisible(shown);
}

void SetText(ui::CSkinWindow& window, const char* name, const std::string& text) {
    if (ui::CControlUI* control = window.FindControl(name)) control->SetText(text);
}

// Every listed tool is hidden in all three special modes; only the phone keys depend on the mode.
void HideTools(ui::CSkinWindow& window, bool phoneKeysShown) {
    for (const char* name : kToolsOutsideNormalMode) SetShown(window, name, false);
    for (const char* name : kPhoneKeys) SetShown(window, name, phoneKeysShown);
}

}  // namespace

void CRecordingBar::SetTimerPeriod(UINT milliseconds) {
    g_timerPeriod = milliseconds;
}

CRecodeStore& CRecordingBar::RecodeStore() const {
    return store_ != nullptr ? *store_ : CRecodeStore::GetInstance();
}

// KillTimer on a timer that is not running simply fails, so both timers are killed without
// checking which one is set.
void CRecordingBar::KillTimers() {
    HWND hwnd = host_.BarWindow().GetHWND();
    ::KillTimer(hwnd, kClockTimer);
    ::KillTimer(hwnd, kCountdownTimer);
}

// ---- layouts ----

void CRecordingBar::Hide() {
    KillTimers();
    SetShown(host_.BarWindow(), "recodebk", false);
}

// Resets only the bar, not the store: only the start button is shown, the clock is hidden and
// zeroed, and "start" loses the resume text that PauseRecording gave it.
void CRecordingBar::ShowRecordingLayout() {
    ui::CSkinWindow& window = host_.BarWindow();
    HideTools(window, true);
    KillTimers();
    SetShown(window, "recodebk", true);
    SetShown(window, "state", false);
    SetShown(window, "recodestart", true);
    SetShown(window, "recodepause", false);
    SetShown(window, "recodestop", false);
    SetText(window, "start", recording_text::kStart);
    SetText(window, "state", recording_text::kClockZero);
    SetText(window, "stop", recording_text::kStopRecording);
}

// Kills both timers before possibly starting the countdown, so a clock tick left over from
// recording cannot overwrite the countdown.
void CRecordingBar::ShowPlaybackLayout() {
    ui::CSkinWindow& window = host_.BarWindow();
    HideTools(window, false);
    KillTimers();
    SetShown(window, "recodebk", true);
    SetShown(window, "state", true);
    SetShown(window, "recodestart", false);
    SetShown(window, "recodepause", false);
    SetShown(window, "recodestop", true);
    SetText(window, "stop", recording_text::kStopPlayback);
    // With nRecodeTime 3 the bar shows 3 at once, then 2, 1 and 0 on the next three ticks; the
    // timer is killed on the tick that shows 0. A value of 0 or less shows zero and starts no
    // timer.
    if (host_.Params().nRecodeTime > 0) {
        CountdownStep();
        ::SetTimer(window.GetHWND(), kCountdownTimer, g_timerPeriod.load(), nullptr);
    } else {
        SetText(window, "state", recording_text::kClockZero);
    }
}

void CRecordingBar::ShowMacroLayout() {
    ui::CSkinWindow& window = host_.BarWindow();
    HideTools(window, false);
    // macrobtn is hidden with the other tools and then shown again, because in this mode it is the
    // button that stops the plan.
    SetShown(window, "macrobtn", true);
    KillTimers();
    SetShown(window, "recodebk", false);
}

// ---- recording ----

void CRecordingBar::StartRecording() {
    // Recording is only possible in recording mode; playback and macro plan never start the store.
    if (host_.Params().nVideoMode != kRecordingMode) return;
    CRecodeStore& store = RecodeStore();
    const RecodeState state = store.GetState();
    // Repeats the store's own check so that the timer, buttons and usage code change only when
    // Start will actually act. Resuming from Paused restarts the clock timer.
    if (state != RecodeState::Idle && state != RecodeState::Paused) return;
    store.Start();
    ui::CSkinWindow& window = host_.BarWindow();
    ::SetTimer(window.GetHWND(), kClockTimer, g_timerPeriod.load(), nullptr);
    SetShown(window, "state", true);
    SetShown(window, "recodestart", false);
    SetShown(window, "recodepause", true);
    SetShown(window, "recodestop", true);
    host_.ReportStat(kStatRecordingStarted);
}

void CRecordingBar::PauseRecording() {
    if (host_.Params().nVideoMode != kRecordingMode) return;
    CRecodeStore& store = RecodeStore();
    // The state is read again inside Pause, so a second click that races this one changes nothing.
    if (store.GetState() != RecodeState::Recording) return;
    store.Pause();
    ui::CSkinWindow& window = host_.BarWindow();
    ::KillTimer(window.GetHWND(), kClockTimer);
    // The clock stops at the total recorded, not at its last tick.
    SetText(window, "state", FormatBarClock(store.GetElapsed()));
    SetShown(window, "state", true);
    SetShown(window, "recodestart", true);
    SetShown(window, "recodepause", false);
    SetShown(window, "recodestop", true);
    SetText(window, "start", recording_text::kResume);
    host_.ReportStat(kStatRecordingPaused);
}

void CRecordingBar::StopRecording() {
    CRecodeStore& store = RecodeStore();
    const RecodeState state = store.GetState();
    // A paused recording can be stopped in any mode, so the parent may switch modes while
    // recording is paused. A running recording is stopped here only in recording mode.
    const bool recordingHere = state == RecodeState::Recording && host_.Params().nVideoMode == kRecordingMode;
    if (state != RecodeState::Paused && !recordingHere) return;
    store.Stop();
    ui::CSkinWindow& window = host_.BarWindow();
    ::KillTimer(window.GetHWND(), kClockTimer);
    // Only a running recording needs its clock updated; a paused one already shows its total since
    // PauseRecording.
    if (recordingHere) SetText(window, "state", FormatBarClock(store.GetElapsed()));
    // The pointer is kept so that RecodeDlgGone can tell this dialog's report from a stale one.
    recodeDlg_ = CRecodeDlg::Open(*this);
    host_.ReportStat(kStatRecordingStopped);
}

void CRecordingBar::RecodeDlgGone(CRecodeDlg* dialog, bool resetBar) {
    // Reports from a dialog other than the open one are ignored, so an old dialog cannot clear the
    // pointer to a newer one.
    if (recodeDlg_ != dialog) return;
    recodeDlg_ = nullptr;
    // The bar returns to its start, unless the parent switched the window to another mode
    // while the dialog was open.
    if (resetBar && host_.Params().nVideoMode == kRecordingMode) ShowRecordingLayout();
}

bool CRecordingBar::ConfirmCloseWhileRecording() {
    // Paused and Stopped recordings also ask, because the store is Idle only after Finish.
    if (RecodeStore().GetState() == RecodeState::Idle) return true;
    // "继续操作" keeps the window; "退出", or no box (minimised window), lets it close. The
    // recording file stays on disk, unlisted.
    return !ShowMessageBoxOK(OwnerWindow(), recording_text::kCloseQuestion, recording_text::kBoxTitle);
}

// ---- playback and macro plan ----

void CRecordingBar::StopPlayback() {
    // Tells the parent client, then switches the window to recording mode, so the bar is ready for
    // a new recording.
    if (host_.Params().nVideoMode != kPlaybackMode) return;
    host_.PostToParent(ParentPost::kPlaybackStopped, std::string());
    host_.EditParams([](LaunchParams& p) { p.nVideoMode = kRecordingMode; });
    ShowRecordingLayout();
}

void CRecordingBar::StopMacroPlan() {
    // Leaves macro mode for normal mode; the host puts the normal tool column back.
    if (host_.Params().nVideoMode != kMacroMode) return;
    host_.PostToParent(ParentPost::kPlaybackStopped, std::string());
    host_.EditParams([](LaunchParams& p) { p.nVideoMode = kNormalMode; });
    host_.RestoreNormalLayout();
}

void CRecordingBar::CountdownStep() {
    const int remaining = host_.Params().nRecodeTime;
    // Once the count has gone below zero, further steps neither change the text nor count on.
    if (remaining < 0) return;
    // The text is shown before the count is lowered, so the number on screen is the value that was
    // read.
    SetText(host_.BarWindow(), "state", FormatBarClock(remaining));
    host_.EditParams([](LaunchParams& p) { p.nRecodeTime -= 1; });
}

// ---- events ----

bool CRecordingBar::HandleNotify(ui::TNotifyUI& msg) {
    // Clicks on other controls, and all other notifications, return false so the window handles
    // them itself.
    if (msg.type != "click" || msg.sender == nullptr) return false;
    const std::string& name = msg.sender->GetName();
    if (name == "start") {
        host_.TouchActivity();
        StartRecording();
    } else if (name == "pause") {
        host_.TouchActivity();
        PauseRecording();
    } else if (name == "stop") {
        host_.TouchActivity();
        // One "stop" button serves both modes: in playback mode it ends the playback, otherwise it
        // ends the recording.
        if (host_.Params().nVideoMode == kPlaybackMode) {
            StopPlayback();
        } else {
            StopRecording();
        }
    } else if (name == "macrobtn") {
        host_.TouchActivity();
        StopMacroPlan();
    } else {
        return false;
    }
    return true;
}

bool CRecordingBar::HandleTimer(WPARAM timerId) {
    if (timerId == kClockTimer) {
        // Reads the total from the store on every tick instead of counting ticks, so a late or
        // missed tick does not drift the clock.
        SetText(host_.BarWindow(), "state", FormatBarClock(RecodeStore().GetElapsed()));
        return true;
    }
    if (timerId == kCountdownTimer) {
        // The timer is killed before the last step, so that step still runs and shows zero; a
        // value that is already negative stops the timer without any change to the text.
        if (host_.Params().nRecodeTime <= 0) ::KillTimer(host_.BarWindow().GetHWND(), kCountdownTimer);
        CountdownStep();
        return true;
    }
    return false;
}
