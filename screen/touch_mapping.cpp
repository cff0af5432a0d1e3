#include "screen/touch_mapping.h"

#include <cstdlib>

namespace {

// A release, or any step outside the picture: ends the touch at the last point sent, if one is
// pressed (a press outside the picture starts none).
MapResult Release(TouchState& state, int kind, TouchEvent* event) {
    if (kind == kTouchKindPress || !state.pressed) return MapResult::Nothing;
    state.pressed = false;
    event->status = kTouchRelease;
    event->points = {state.lastPoint};
    state.pressX = state.pressY = 0;
    state.lastPoint = TouchPoint{};
    return MapResult::Send;
}

}  // namespace

MapResult MapTouch(const TouchGeometry& g, TouchState& state, int x, int y, int kind, TouchEvent* event) {
    const int W = g.videoWidth, H = g.videoHeight;
    // Without a drawn picture there is nothing to divide by.
    if (W < 1 || H < 1 || g.rw < 1 || g.rh < 1) return MapResult::NoPicture;
    const int dx = x - g.rx, dy = y - g.ry;
    if (dx < 0 || dy < 0 || dx > g.rw || dy > g.rh) return Release(state, kind, event);

    float px, py;
    if (g.rotation == 0) {
        px = static_cast<float>(W * dx) / static_cast<float>(g.rw);
        py = static_cast<float>(H * dy) / static_cast<float>(g.rh);
    } else {
        // The picture is shown turned a quarter: its vertical axis is the phone's horizontal one.
        px = static_cast<float>(W * dy) / static_cast<float>(g.rh);
        py = static_cast<float>((g.rw - dx) * H) / static_cast<float>(g.rw);
    }
    const TouchPoint point{px / static_cast<float>(W), py / static_cast<float>(H)};
    const int ix = static_cast<int>(px), iy = static_cast<int>(py);
    if (ix < 0 || ix >= W || iy < 0 || iy >= H) return Release(state, kind, event);

    switch (kind) {
        case kTouchKindPress:
            state.pressX = px;
            state.pressY = py;
            state.pressed = true;
            state.lastPoint = point;
            event->status = kTouchPress;
            event->points = {point};
            return MapResult::Send;
        case kTouchKindMove:
            if (!state.pressed) return MapResult::Nothing;
            event->status = kTouchMove;
            event->points = {state.lastPoint, point};
            state.pressX = state.pressY = 0;
            state.lastPoint = point;
            return MapResult::Send;
        default:
            return Release(state, kind, event);
    }
}

bool CTouchFilter::PassMove(int x, int y, uint32_t now) {
    if (point_.x == 0 && point_.y == 0) {
        point_ = POINT{x, y};
        return false;
    }
    if (std::abs(x - point_.x) < kMinDistance && std::abs(y - point_.y) < kMinDistance) return false;
    const uint32_t elapsed = now - lastMoveTick_;
    lastMoveTick_ = now;
    if (elapsed < kMinIntervalMs) return false;
    point_ = POINT{x, y};
    return true;
}
