// The screen window in its recording (1), playback (2) and macro-plan (3) modes: the recording
// bar with its clock, the naming dialog, the playback countdown and the stop buttons.
#include <atomic>
#include <string>

#include "app/msg_queue.h"
#include "common/message_box.h"
#include "recording/bar_clock.h"
#include "recording/recode_dlg.h"
#include "recording/recode_store.h"
#include "recording/recording_texts.h"
#include "screen/screen_dlg.h"

namespace {

// Both timers run on this window; these ids and this period belong to this file alone, apart from
// any other file's timers of the same value.
constexpr UINT_PTR kClockTimer = 1;
constexpr UINT_PTR kCountdownTimer = 2;
// Read whenever SetTimer is called, so SetRecordingTimerPeriod affects only timers started after
// it.
std::atomic<UINT> g_timerPeriod{1000};

// Usage codes handed to ReportStat at start, pause and stop of a recording.
constexpr int kStatRecordingStarted = 100013;
constexpr int kStatRecordingPaused = 100014;
constexpr int kStatRecordingStopped = 100015;

// What the special modes take away: the switches, the tools and the extra column (which only
// repeats tools).
const char* const kToolsOutsideNormalMode[] = {"pngbtn",      "multbtn",     "macrobtn",      "snopshotbtn",
                                               "opensnopbtn", "volumeupbtn", "volumedownbtn", "menubtn",
                                               "scanbtn",     "shakebtn",    "rootbtn",       "toolsexbk"};
// Shown only in the recording layout; playback and macro plan hide them with the tools.
const char* const kPhoneKeys[] = {"returnbtn", "homebtn", "progressbtn"};

// Controls missing from the skin are skipped, here and in SetText.
void SetShown(ui::CSkinWindow& window, const char* name, bool shown) {
    if (ui::CControlUI* control = window.FindControl(name)) control->SetVisible(shown);
}

void SetText(ui::CSkinWindow& window, const char* name, const std::string& text) {
    if (ui::CControlUI* control = window.FindControl(name)) control->SetText(text);
}

void HideTools(ui::CSkinWindow& window, bool phoneKeysShown) {
    for (const char* name : kToolsOutsideNormalMode) SetShown(window, name, false);
    for (const char* name : kPhoneKeys) SetShown(window, name, phoneKeysShown);
}

}  // namespace

void CScreenDlg::SetRecordingTimerPeriod(UINT milliseconds) {
    g_timerPeriod = milliseconds;
}

// Falls back to the process's store unless recodeStore_ was set.
CRecodeStore& CScreenDlg::RecodeStore() const {
    return recodeStore_ != nullptr ? *recodeStore_ : CRecodeStore::GetInstance();
}

// ---- layouts ----

void CScreenDlg::ShowRecordingLayout() {
    // Resets the bar's controls only; the store's state is left as it is.
    HideTools(*this, true);
    ::KillTimer(GetHWND(), kClockTimer);
    ::KillTimer(GetHWND(), kCountdownTimer);
    SetShown(*this, "recodebk", true);
    SetShown(*this, "state", false);
    SetShown(*this, "recodestart", true);
    SetShown(*this, "recodepause", false);
    SetShown(*this, "recodestop", false);
    SetText(*this, "start", recording_text::kStart);
    SetText(*this, "state", recording_text::kClockZero);
    SetText(*this, "stop", recording_text::kStopRecording);
}

// Both timers are killed first, so a running recording clock cannot write into the countdown text.
void CScreenDlg::ShowPlaybackLayout() {
    HideTools(*this, false);
    ::KillTimer(GetHWND(), kClockTimer);
    ::KillTimer(GetHWND(), kCountdownTimer);
    SetShown(*this, "recodebk", true);
    SetShown(*this, "state", true);
    SetShown(*this, "recodestart", false);
    SetShown(*this, "recodepause", false);
    SetShown(*this, "recodestop", true);
    SetText(*this, "stop", recording_text::kStopPlayback);
    // Example: with nRecodeTime 2 the text shows 2 now, then 1 and 0 on the next two ticks, and
    // the timer is killed on the tick that shows 0. A value of 0 or less just shows zero.
    if (Params().nRecodeTime > 0) {
        CountdownStep();
        ::SetTimer(GetHWND(), kCountdownTimer, g_timerPeriod.load(), nullptr);
    } else {
        SetText(*this, "state", recording_text::kClockZero);
    }
}

void CScreenDlg::ShowMacroLayout() {
    HideTools(*this, false);
    // Shown again after HideTools because here it is the button that ends the macro plan.
    SetShown(*this, "macrobtn", true);
    ::KillTimer(GetHWND(), kClockTimer);
    ::KillTimer(GetHWND(), kCountdownTimer);
    SetShown(*this, "recodebk", false);
}

// ---- recording ----

void CScreenDlg::RecordingStartAction() {
    // These three only forward to the checked actions, so every caller goes through the same mode
    // and state checks.
    StartRecording();
}
void CScreenDlg::RecordingPauseAction() {
    PauseRecording();
}
void CScreenDlg::RecordingStopAction() {
    StopRecording();
}

void CScreenDlg::StartRecording() {
    // Only recording mode records; the other modes leave the store alone.
    if (Params().nVideoMode != kRecordingMode) return;
    CRecodeStore& store = RecodeStore();
    const RecodeState state = store.GetState();
    // Checked before Start so that the timer, buttons and usage code change only when the store
    // will actually begin or resume.
    if (state != RecodeState::Idle && state != RecodeState::Paused) return;
    store.Start();
    ::SetTimer(GetHWND(), kClockTimer, g_timerPeriod.load(), nullptr);
    SetShown(*this, "state", true);
    SetShown(*this, "recodestart", false);
    SetShown(*this, "recodepause", true);
    SetShown(*this, "recodestop", true);
    ReportStat(kStatRecordingStarted);
}

void CScreenDlg::PauseRecording() {
    if (Params().nVideoMode != kRecordingMode) return;
    CRecodeStore& store = RecodeStore();
    // Pause checks the state again under the store's lock, so a repeated click is harmless.
    if (store.GetState() != RecodeState::Recording) return;
    store.Pause();
    ::KillTimer(GetHWND(), kClockTimer);
    // The clock stops at the total recorded, not at its last tick.
    SetText(*this, "state", FormatBarClock(store.GetElapsed()));
    SetShown(*this, "state", true);
    SetShown(*this, "recodestart", true);
    SetShown(*this, "recodepause", false);
    SetShown(*this, "recodestop", true);
    SetText(*this, "start", recording_text::kResume);
    ReportStat(kStatRecordingPaused);
}

void CScreenDlg::StopRecording() {
    CRecodeStore& store = RecodeStore();
    const RecodeState state = store.GetState();
    // Stopping a paused recording works in any mode; a running one is stopped only from recording
    // mode.
    const bool recordingHere = state == RecodeState::Recording && Params().nVideoMode == kRecordingMode;
    if (state != RecodeState::Paused && !recordingHere) return;
    store.Stop();
    ::KillTimer(GetHWND(), kClockTimer);
    // A paused recording's clock already shows its total.
    if (recordingHere) SetText(*this, "state", FormatBarClock(store.GetElapsed()));
    // Kept so that RecodeDlgGone can ignore reports from any other dialog.
    recodeDlg_ = CRecodeDlg::Open(*this);
    ReportStat(kStatRecordingStopped);
}

void CScreenDlg::RecodeDlgGone(CRecodeDlg* dialog, bool resetBar) {
    // A report from a dialog that is not the open one leaves recodeDlg_ alone.
    if (recodeDlg_ != dialog) return;
    recodeDlg_ = nullptr;
    // The bar returns to its start, unless the parent switched the window to another mode
    // while the dialog was open.
    if (resetBar && Params().nVideoMode == kRecordingMode) ShowRecordingLayout();
}

bool CScreenDlg::ConfirmCloseWhileRecording() {
    // Only an Idle store closes without asking; Stopped still waits for the naming dialog's
    // Finish.
    if (RecodeStore().GetState() == RecodeState::Idle) return true;
    // "继续操作" keeps the window; "退出", or no box (minimised window), lets it close. The
    // recording file stays on disk, unlisted.
    return !ShowMessageBoxOK(GetHWND(), recording_text::kCloseQuestion, recording_text::kBoxTitle);
}

// ---- playback and macro plan ----

void CScreenDlg::StopPlayback() {
    if (Params().nVideoMode != kPlaybackMode) return;
    // Tells the parent first, then returns the window to recording mode and its start layout.
    PostToParent(CMsgQueue::kPlaybackStopped, std::string());
    EditParams([](LaunchParams& p) { p.nVideoMode = kRecordingMode; });
    ShowRecordingLayout();
}

void CScreenDlg::StopMacroPlan() {
    if (Params().nVideoMode != kMacroMode) return;
    // The macro plan ends in normal mode; the toolbar is laid out only after the normal controls
    // are shown again.
    PostToParent(CMsgQueue::kPlaybackStopped, std::string());
    EditParams([](LaunchParams& p) { p.nVideoMode = kNormalMode; });
    ShowNormalLayout();
    LayoutToolbar();
}

void CScreenDlg::CountdownStep() {
    const int remaining = Params().nRecodeTime;
    // A count below zero means the countdown is over, and nothing changes any more.
    if (remaining < 0) return;
    SetText(*this, "state", FormatBarClock(remaining));
    EditParams([](LaunchParams& p) { p.nRecodeTime -= 1; });
}

// ---- events ----

bool CScreenDlg::HandleRecordingNotify(ui::TNotifyUI& msg) {
    // Anything but a click returns false and is left to the window.
    if (msg.type != "click" || msg.sender == nullptr) return false;
    const std::string& name = msg.sender->GetName();
    if (name == "start") {
        TouchActivity();
        StartRecording();
    } else if (name == "pause") {
        TouchActivity();
        PauseRecording();
    } else if (name == "stop") {
        TouchActivity();
        // The shared "stop" button ends the playback in playback mode and the recording otherwise.
        if (Params().nVideoMode == kPlaybackMode) {
            StopPlayback();
        } else {
            StopRecording();
        }
    } else if (name == "macrobtn") {
        TouchActivity();
        StopMacroPlan();
    } else {
        return false;
    }
    return true;
}

bool CScreenDlg::HandleRecordingTimer(WPARAM timerId) {
    if (timerId == kClockTimer) {
        // The clock text is taken from the store's total on every tick, not counted from the
        // ticks.
        SetText(*this, "state", FormatBarClock(RecodeStore().GetElapsed()));
        return true;
    }
    if (timerId == kCountdownTimer) {
        // The timer is killed before the final step so that step still shows zero; after that, the
        // negative count makes the step do nothing.
        if (Params().nRecodeTime <= 0) ::KillTimer(GetHWND(), kCountdownTimer);
        CountdownStep();
        return true;
    }
    return false;
}
