// CScreenInput: the phone window's input. The mouse on the video surface becomes touches
// (screen/touch_input.cpp), keys become Android key codes, typed and input-method text and the
// clipboard become text events, and the phone-key buttons send their keys; every event is routed
// to the parent client or the media library (screen/input_routing.h).
#pragma once

#include <windows.h>

#include <string>

#include "screen/touch_mapping.h"
#include "ui/control.h"

class CScreenDlg;
class CVedioUI;

class CScreenInput {
public:
    // `screen` is borrowed: the window that owns this object.
    explicit CScreenInput(CScreenDlg& screen) : screen_(screen) {}
    CScreenInput(const CScreenInput&) = delete;
    CScreenInput& operator=(const CScreenInput&) = delete;

    // The phone-key buttons (Back, Home, recent apps, volume): the key goes to the phone and the
    // activity time is refreshed. True when the click was one; the window's default click
    // handling still follows, as for every tool button.
    bool HandleKeyButtonNotify(ui::TNotifyUI& msg);
    // Keys, characters and the input method's result on the window. True when handled; the
    // window's own handling then still follows for the keys (Alt+F4 among them).
    bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The system clipboard changed: its text goes to the phone, unless the program wrote it or
    // it did not change. A clipboard that another program holds is read again a little later.
    void OnClipboardChanged();
    // WM_TIMER of the window: true when it was the clipboard's second look.
    bool HandleClipboardRetry(WPARAM timerId);

    // ---- the surface's child window (screen/touch_input.cpp; window thread) ----
    // Every message of the child window, first: mouse steps become touches, keys go on to the
    // window. True when handled (`result` is then returned).
    bool OnSurfaceMessage(CVedioUI& surface, HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                          LRESULT* result);
    // Maps one mouse step of the child window (client pixels; kind 1 press, 2 move, 0 release)
    // and sends the touch that results.
    void MapSurfaceTouch(CVedioUI& surface, int x, int y, int kind);

private:
    // The touch state of the one surface whose child window last had the mouse; a new surface
    // (after the window was made again) starts afresh.
    struct SurfaceTouch {
        const CVedioUI* surface = nullptr;  // borrowed, compared only
        CTouchFilter filter;
        TouchState touch;
    };
    SurfaceTouch& TouchOf(const CVedioUI& surface);
    void SendTouch(const TouchEvent& event);

    // Timer 3 of the window (1 and 2 belong to the recording bar): the clipboard read again.
    static constexpr UINT_PTR kClipboardRetryTimer = 3;
    static constexpr UINT kClipboardRetryMs = 100;
    static constexpr int kClipboardRetries = 30;

    CScreenDlg& screen_;  // borrowed
    SurfaceTouch touch_;
    int clipboardRetries_ = 0;  // window thread
};

// Reads the committed result of the input method; the default asks the window's input context.
// Tests replace it: the input method does not compose without a real one.
using ImeResultReader = bool (*)(HWND window, std::string* result);
void SetImeResultReader(ImeResultReader reader);
