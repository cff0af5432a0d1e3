// The mouse on the video surface's child window becomes touches on the phone: the drag filter,
// leave tracking, and the sending of press, move and release.
#include "screen/touch_input.h"

#include <atomic>

#include "common/main_log.h"
#include "screen/input_routing.h"
#include "screen/screen_dlg.h"
#include "screen/screen_input.h"
#include "screen/touch_mapping.h"
#include "video/media_link.h"
#include "video/video_surface.h"

namespace {

// This is the default clock of the drag filter: milliseconds that wrap, which the filter's
// unsigned subtraction expects.
uint32_t SystemTick() {
    return GetTickCount();
}

// The pointer is atomic so a test can swap the clock while the window thread reads it.
std::atomic<TickSource> g_tick{&SystemTick};

// A query that fails leaves its fields at 0, and MapTouch then reports NoPicture.
TouchGeometry GeometryOf(const CVedioUI& surface) {
    TouchGeometry geometry;
    RECT picture{};
    int width = 0, height = 0;
    if (surface.GetPictureRect(&picture)) {
        geometry.rx = picture.left;
        geometry.ry = picture.top;
        geometry.rw = picture.right - picture.left;
        geometry.rh = picture.bottom - picture.top;
    }
    if (surface.GetVideoSize(&width, &height)) {
        geometry.videoWidth = width;
        geometry.videoHeight = height;
    }
    geometry.rotation = surface.GetRotation();
    return geometry;
}

// The casts to short keep the sign, so positions left of or above the client area come out
// negative; for example, a low word of 0xFFFB gives -5.
POINT ClientPoint(LPARAM lParam) {
    return POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

}  // namespace

void SetTouchTickSource(TickSource source) {
    // A null source restores GetTickCount.
    g_tick = source != nullptr ? source : &SystemTick;
}

// The touch state belongs to one surface object. When another surface arrives, the state and the
// filter start afresh, so a press held on the old surface is neither continued nor released on the
// new one.
CScreenInput::SurfaceTouch& CScreenInput::TouchOf(const CVedioUI& surface) {
    if (touch_.surface != &surface) {
        touch_ = SurfaceTouch{};
        touch_.surface = &surface;
    }
    return touch_;
}

// Nothing is sent while manual input is refused. Otherwise the activity is noted first, and the
// JSON with order ID, status, points and recording flag goes to RouteInputEvent together with the
// media library's touch function.
void CScreenInput::SendTouch(const TouchEvent& event) {
    if (RefuseManualInput(screen_)) return;
    screen_.TouchActivity();
    const std::string text =
        BuildTouchJson(screen_.Params().nOrderID, event.status, event.points, RecordingActive());
    RouteInputEvent(screen_, text, &CMediaLink::OnTouchEvent);
}

void CScreenInput::MapSurfaceTouch(CVedioUI& surface, int x, int y, int kind) {
    SurfaceTouch& input = TouchOf(surface);
    const TouchGeometry geometry = GeometryOf(surface);
    TouchEvent event;
    switch (MapTouch(geometry, input.touch, x, y, kind, &event)) {
        case MapResult::NoPicture:
            // The logged numbers are always three zeros, whatever the geometry was.
            if (CMainLog* log = CMainLog::Get()) log->Write("GetVedioPos fail %d,%d,%d", 0, 0, 0);
            return;
        case MapResult::Nothing:
            return;
        case MapResult::Send:
            break;
    }
    SendTouch(event);
}

bool CScreenInput::OnSurfaceMessage(CVedioUI& surface, HWND child, UINT message, WPARAM wParam, LPARAM lParam,
                                    LRESULT* result) {
    SurfaceTouch& input = TouchOf(surface);
    *result = 0;
    switch (message) {
        case WM_LBUTTONDOWN: {
            const POINT pt = ClientPoint(lParam);
            // Clearing the filter's point makes the first move after this press only mark where
            // the drag starts.
            input.filter.OnPressOrRelease();
            MapSurfaceTouch(surface, pt.x, pt.y, kTouchKindPress);
            input.filter.ResetTime();
            // Handled here: the button class would take the focus, and the keyboard belongs to
            // the screen window.
            return true;
        }
        case WM_MOUSEMOVE: {
            // Leave tracking is requested once per entry into the window, and WM_MOUSELEAVE clears
            // the flag so the next move requests it again. If TrackMouseEvent fails, the flag
            // stays false and the next move retries.
            if (!input.filter.leaveTracking) {
                TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, child, 0};
                input.filter.leaveTracking = TrackMouseEvent(&track) != FALSE;
            }
            // Moves without the left button held are swallowed and send nothing.
            if ((wParam & MK_LBUTTON) == 0) return true;
            const POINT pt = ClientPoint(lParam);
            // The clock is read at each move, so a swapped clock takes effect at once.
            if (input.filter.PassMove(pt.x, pt.y, g_tick.load()()))
                MapSurfaceTouch(surface, pt.x, pt.y, kTouchKindMove);
            return true;
        }
        case WM_LBUTTONUP: {
            const POINT pt = ClientPoint(lParam);
            input.filter.OnPressOrRelease();
            MapSurfaceTouch(surface, pt.x, pt.y, kTouchKindRelease);
            input.filter.ResetTime();
            return true;
        }
        // The point (0, 0) does not matter here. When the picture is known, MapTouch ends a held
        // press at the last point sent and sends nothing when none is held.
        case WM_MOUSELEAVE:
            input.filter.leaveTracking = false;
            MapSurfaceTouch(surface, 0, 0, kTouchKindRelease);
            input.filter.ResetTime();
            return true;
        // The touch ends the same way as on leave. Returning false lets the default handling run
        // as well.
        case WM_KILLFOCUS:
            MapSurfaceTouch(surface, 0, 0, kTouchKindRelease);
            input.filter.ResetTime();
            return false;  // the button class keeps its own focus handling
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_CHAR:
            // Should the child ever hold the focus, the keys still reach the screen window.
            if (HWND parent = GetParent(child)) {
                *result = SendMessageA(parent, message, wParam, lParam);
                return true;
            }
            return false;
        default:
            return false;
    }
}
