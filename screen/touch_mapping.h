// From the mouse on the video picture to single-finger touches in the phone's coordinates.
// Window pixels become fractions of the phone's width and height here and nowhere else; what
// comes after knows nothing of skins, sizes or rotation. Pure: no window, no clock.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "screen/input_events.h"

// Where and how the player draws the picture inside the child window.
struct TouchGeometry {
    int rx = 0, ry = 0, rw = 0, rh = 0;  // the drawn picture's rectangle (child client pixels)
    int videoWidth = 0;                  // W: the phone's picture size
    int videoHeight = 0;                 // H
    int rotation = 0;                    // 0: upright; any other value: shown turned
};

// The touch state of the surface: a press sent and its release not yet, the press point in
// phone pixels, and the last point sent as fractions.
struct TouchState {
    bool pressed = false;
    float pressX = 0, pressY = 0;
    TouchPoint lastPoint;
};

// What a mouse step of MapTouch is: kind of the mouse step.
enum TouchKind : int {
    kTouchKindRelease = 0,
    kTouchKindPress = 1,
    kTouchKindMove = 2,
};

// A touch to send.
struct TouchEvent {
    int status = kTouchPress;        // TouchStatus
    std::vector<TouchPoint> points;  // press: the point; move: last point, new point; release: last point
};

enum class MapResult {
    Send,       // `event` holds a touch to send
    Nothing,    // nothing to send
    NoPicture,  // the picture's size or rectangle is unknown: the input is dropped
};

// One mouse step (x, y in child client pixels) through the picture and the rotation. Updates
// `state` as if the touch were sent (also when the caller then refuses to send it).
MapResult MapTouch(const TouchGeometry& geometry, TouchState& state, int x, int y, int kind,
                   TouchEvent* event);

// The mouse filter of the child window: a drag is sent only in steps of at least 5 pixels on
// one axis and at least 10 ms apart; the first move after a press only marks where it starts.
class CTouchFilter {
public:
    static constexpr int kMinDistance = 5;
    static constexpr uint32_t kMinIntervalMs = 10;

    // A press or release: forget the last point and time.
    void OnPressOrRelease() {
        point_ = POINT{0, 0};
        lastMoveTick_ = 0;
    }
    // Pointer left the window or focus lost: forget the time only.
    void ResetTime() { lastMoveTick_ = 0; }
    // A move with the left button held at tick `now`; true when it is to be sent.
    bool PassMove(int x, int y, uint32_t now);

    bool leaveTracking = false;  // TrackMouseEvent(TME_LEAVE) asked for and not yet delivered

private:
    POINT point_{0, 0};          // last point that passed; (0, 0) = none
    uint32_t lastMoveTick_ = 0;  // tick of the last move that passed the distance test
};
