// Mode layout, switches, size limits, the tool column and the phone's orientation.
#include <algorithm>

#include "recording/recording_bar.h"
#include "screen/screen_dlg.h"
#include "screen/screen_video.h"
#include "ui/button.h"
#include "ui/container.h"

namespace {

// The usage event that ToggleExtraBar reports for the "more" button.
constexpr int kStatMore = 100021;

// A name with no control in the window is passed over, so one missing button does not stop the
// rest of a layout.
void SetShown(ui::CSkinWindow& window, const char* name, bool shown) {
    if (ui::CControlUI* control = window.FindControl(name)) control->SetVisible(shown);
}

// Changes only controls that are options; a name that is not found, or a control of another type,
// is skipped.
void SelectQuietly(ui::CSkinWindow& window, const char* name, bool selected) {
    if (auto* option = window.Find<ui::COptionUI>(name)) option->Selected(selected, false);
}

}  // namespace

// Only the recording and playback modes put the recording bar below the picture. Normal and macro
// modes add nothing. OnSize takes this height off the window, and ApplySizeLimits and
// SetOrientation add it back.
int CScreenDlg::BarHeight() const {
    const int mode = Params().nVideoMode;
    return (mode == kRecordingMode || mode == kPlaybackMode) ? kRecordingBarHeight : 0;
}

// Params() gives a copy, so the title is built from one consistent set of values. A device "A1"
// with phone "P" reads "A1(P)".
void CScreenDlg::UpdateTitle() {
    const LaunchParams params = Params();
    if (ui::CControlUI* title = FindControl("title"))
        title->SetText(params.szDevName + "(" + params.szPhoneName + ")");
}

// keepRecordingBar matters only in recording mode, where true leaves the bar in its current
// layout. A mode of any other value changes nothing.
void CScreenDlg::ShowModeLayout(bool keepRecordingBar) {
    switch (Params().nVideoMode) {
        case kNormalMode:
            ShowNormalLayout();
            break;
        case kRecordingMode:
            if (!keepRecordingBar) recordingBar_->ShowRecordingLayout();
            break;
        case kPlaybackMode:
            recordingBar_->ShowPlaybackLayout();
            break;
        case kMacroMode:
            recordingBar_->ShowMacroLayout();
            break;
        default:
            break;
    }
}

// Shows the preview button and every phone tool, and hides the macro button and the recording bar.
// It then sets the sync, preview and ROOT controls from the launch values, with the preview
// option's selection reset to match.
void CScreenDlg::ShowNormalLayout() {
    SetShown(*this, "pngbtn", true);
    SetShown(*this, "macrobtn", false);
    for (const char* name : {"snopshotbtn", "opensnopbtn", "volumeupbtn", "volumedownbtn", "scanbtn",
                             "shakebtn", "rootbtn", "returnbtn", "homebtn", "progressbtn"}) {
        SetShown(*this, name, true);
    }
    recordingBar_->Hide();
    UpdateSyncButton();
    UpdatePreviewUi(true);
    UpdateRootButton();
}

// nShowMult 0 hides the sync button. Both 1 and 2 show it, labelled to start sync for 1 and to
// pause it for 2. The screenshot button is hidden only in 2. Any other value leaves both buttons
// as they are.
void CScreenDlg::UpdateSyncButton() {
    ui::CControlUI* sync = FindControl("multbtn");
    ui::CControlUI* screenshot = FindControl("snopshotbtn");
    switch (Params().nShowMult) {
        case 0:
            if (sync) sync->SetVisible(false);
            if (screenshot) screenshot->SetVisible(true);
            break;
        case 1:
            if (sync) {
                sync->SetVisible(true);
                sync->SetText("启动同步");
            }
            if (screenshot) screenshot->SetVisible(true);
            break;
        case 2:
            if (sync) {
                sync->SetVisible(true);
                sync->SetText("暂停同步");
            }
            if (screenshot) screenshot->SetVisible(false);
            break;
        default:
            break;
    }
}

// The option's selection runs opposite to the mode: mode 1 leaves it unselected and mode 0
// selected. This matches the click handler, which reads an already selected option as a switch to
// mode 1. Values other than 0 and 1 change nothing.
void CScreenDlg::UpdatePreviewUi(bool resetSelection) {
    ui::CControlUI* preview = FindControl("pngbtn");
    switch (Params().nPngMode) {
        case 1:
            if (resetSelection) SelectQuietly(*this, "pngbtn", false);
            SetShown(*this, "vediobk", false);
            if (preview) preview->SetText("结束预览");
            SetShown(*this, "picbk", true);
            break;
        case 0:
            if (resetSelection) SelectQuietly(*this, "pngbtn", true);
            SetShown(*this, "picbk", false);
            if (preview) preview->SetText("开启预览");
            SetShown(*this, "vediobk", true);
            break;
        default:
            break;
    }
}

// The ROOT switches in the tool column and in the extra column both follow nIsRoot.
void CScreenDlg::UpdateRootButton() {
    switch (Params().nIsRoot) {
        case 0:
            SelectQuietly(*this, "rootbtn", false);
            SelectQuietly(*this, "exrootbtn", false);
            break;
        case 1:
            SelectQuietly(*this, "rootbtn", true);
            SelectQuietly(*this, "exrootbtn", true);
            break;
        default:
            break;
    }
}

// A maximized window keeps its limits. A nonzero orientation is portrait, from 345 x (590+bar) up
// to 750 x (1310+bar). Landscape swaps the two sides and adds the extra column's width when it is
// shown.
void CScreenDlg::ApplySizeLimits() {
    if (GetHWND() != nullptr && IsZoomed(GetHWND())) return;
    const int bar = BarHeight();
    if (orientation_.load() != 0) {
        SetMinInfo(345, 590 + bar);
        SetMaxInfo(750, 1310 + bar);
    } else {
        const int extra = extraBarShown_ ? kExtraColumnWidth : 0;
        SetMinInfo(590 + extra, 345 + bar);
        SetMaxInfo(1310 + extra, 750 + bar);
    }
}

// Works only in normal mode on a window that is neither minimized nor maximized. It also needs all
// five containers to exist.
void CScreenDlg::LayoutToolbar() {
    HWND hwnd = GetHWND();
    if (Params().nVideoMode != kNormalMode || hwnd == nullptr || IsIconic(hwnd) || IsZoomed(hwnd)) return;
    auto* tools = Find<ui::CContainerUI>("tools");
    ui::CControlUI* more = FindControl("menubtn");
    auto* extra = Find<ui::CContainerUI>("toolsex");
    auto* upper = Find<ui::CContainerUI>("toolsup");
    auto* lower = Find<ui::CContainerUI>("toolsdown");
    if (!tools || !more || !extra || !upper || !lower) return;
    int s = 0;
    // In landscape, width_ holds the phone's short side. For 480, s is 4800/345 = 13, and 480 is
    // not above 13*11+432 = 575, so the tools fold behind the "more" button. For 690, s is 20, and
    // 690 > 652 shows them.
    if (orientation_.load() == 0) {
        const int w = width_;
        s = (w * 10) / 345;
        if (w > s * 11 + 432) {
            tools->SetVisible(true);
            more->SetVisible(false);
            SetShown(*this, "toolsexbk", false);
        } else {
            tools->SetVisible(false);
            more->SetVisible(true);
            SetShown(*this, "toolsexbk", extraBarShown_);
        }
    } else {
        // In portrait the whole column always fits. A height of 830 gives s = 14.
        s = (height_ * 10) / 590;
        tools->SetVisible(true);
        more->SetVisible(false);
        SetShown(*this, "toolsexbk", false);
    }
    // The spacing stops growing at 20, reached at 690 in landscape or 1180 in portrait. With s =
    // 14 the column is 245 high, the middle 36 and the lower part 128.
    s = std::min(s, 20);
    for (ui::CContainerUI* column : {tools, extra, upper, lower}) column->SetChildPadding(s);
    tools->SetFixedHeight(4 * s + 189);
    if (ui::CControlUI* middle = FindControl("toolsmid")) middle->SetFixedHeight(s + 22);
    lower->SetFixedHeight(3 * s + 86);
}

// A nonzero value is portrait. The limits are set before the resize so that the new size is
// allowed.
void CScreenDlg::SetOrientation(int value) {
    orientation_ = value;
    video_->SetRotation(value);
    ApplySizeLimits();
    LayoutToolbar();
    RECT rc;
    GetWindowRect(GetHWND(), &rc);
    const int bar = BarHeight();
    const bool portrait = value != 0;
    // In landscape the extra column, when shown, stands beside the phone's picture: the window is
    // wider by it, and the size change takes it off again (the saved size stays the same).
    const int extra = extraBarShown_ ? kExtraColumnWidth : 0;
    // The saved size is in portrait terms: 480 x 830 opens as 480 x 830+bar in portrait, and as
    // (830+extra) x (480+bar) in landscape.
    const int cx = portrait ? width_ : height_ + extra;
    const int cy = portrait ? height_ + bar : width_ + bar;
    SetWindowPos(GetHWND(), nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The limits change first so that the widened window fits. Only a landscape window changes width,
// by kExtraColumnWidth; a portrait one keeps its size.
void CScreenDlg::ToggleExtraBar() {
    extraBarShown_ = !extraBarShown_;
    ApplySizeLimits();
    if (orientation_.load() == 0) {
        SetWindowPos(GetHWND(), nullptr, 0, 0, height_ + (extraBarShown_ ? kExtraColumnWidth : 0), width_,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    LayoutToolbar();
    ReportStat(kStatMore);
}
