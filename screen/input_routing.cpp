/*
 * Picks where each input event goes and answers two checks the input handlers make before sending:
 * whether the recording store is recording, and whether the window's mode refuses manual input.
 */
#include "screen/input_routing.h"

#include "common/message_box.h"
#include "recording/recode_store.h"
#include "screen/screen_dlg.h"

void RouteInputEvent(CScreenDlg& screen, const std::string& text, MediaEventFn mediaFunction) {
    // Params() hands back a copy taken under the parameters' lock, so the mode can change right
    // after this check.
    if (screen.Params().nShowMult == kSyncRunning) {
        screen.PostToParent(ParentPost::kInputEvent, text);
        return;
    }
    (CMediaLink::GetInstance().*mediaFunction)(text);
}

bool RecordingActive() {
    return CRecodeStore::GetInstance().GetState() == RecodeState::Recording;
}

bool RefuseManualInput(CScreenDlg& screen) {
    switch (screen.Params().nVideoMode) {
        case kPlaybackMode:
            ShowMessageTip(screen.GetHWND(), "正在播放操作中，无法操作");
            return true;
        case kMacroMode:
            ShowMessageTip(screen.GetHWND(), "查看宏方案模式下，无法操作");
            return true;
        default:
            return false;
    }
}
