// Touch events per second through the code a click and a drag on the video take in the program:
// MapTouch (window pixels to phone fractions), the touch JSON with the window's order number and
// the recording mark, and the send routing of a screen window object. The window is in single
// phone mode, so the routing hands every text to the media library binding, which has no library
// loaded here and returns at once: the figure is the program's own cost per event, without the
// library and the network.
#include <windows.h>

#include <cstdio>
#include <string>

#include "bench_clock.h"
#include "common/launch_params.h"
#include "app/msg_queue.h"
#include "input_bench.h"
#include "screen/input_events.h"
#include "screen/input_routing.h"
#include "screen/screen_dlg.h"
#include "screen/touch_mapping.h"

namespace {

class NoParent : public IParentLinkOwner {
public:
    HWND ControllerWindow() const override { return nullptr; }
    void CurrentIds(int& nWinID, int& nOrderID) const override {
        nWinID = 7;
        nOrderID = 123456;
    }
};

// An upright 720 x 1280 phone drawn 360 x 640 at the child window's corner.
const TouchGeometry kGeometry{0, 0, 360, 640, 720, 1280, 0};

// One stroke: a press, eight moves of 6 pixels and a release, as the drag filter lets them through.
template <class Send>
int Stroke(TouchState& state, int n, Send send) {
    int sent = 0;
    const int x0 = 40 + n % 200, y0 = 60 + n % 400;
    TouchEvent event;
    if (MapTouch(kGeometry, state, x0, y0, kTouchKindPress, &event) == MapResult::Send) sent += send(event);
    for (int step = 1; step <= 8; ++step) {
        if (MapTouch(kGeometry, state, x0 + 6 * step, y0 + 3 * step, kTouchKindMove, &event) ==
            MapResult::Send) {
            sent += send(event);
        }
    }
    if (MapTouch(kGeometry, state, x0 + 48, y0 + 24, kTouchKindRelease, &event) == MapResult::Send)
        sent += send(event);
    return sent;
}

// Runs strokes for about `seconds`; returns events per second and the events and bytes made.
template <class Send>
double Rate(double seconds, Send send, long long* events) {
    TouchState state;
    *events = 0;
    const double start = bench::NowMilliseconds();
    double now = start;
    for (int n = 0; now - start < seconds * 1000.0; ++n) {
        *events += Stroke(state, n, send);
        if ((n & 63) == 0) now = bench::NowMilliseconds();
    }
    return static_cast<double>(*events) * 1000.0 / (bench::NowMilliseconds() - start);
}

}  // namespace

int RunTouchThroughput(double seconds) {
    NoParent parent;
    CMsgQueue queue(parent);
    LaunchParams params;
    params.nWinID = 7;
    params.nOrderID = 123456;
    params.szDevName = "bench";
    params.nShowMult = 0;
    CScreenDlg screen(params, std::string(), queue);

    size_t bytes = 0;
    // What the window does for each mapped touch (the touch input's send step).
    auto route = [&](const TouchEvent& event) {
        if (RefuseManualInput(screen)) return 0;
        screen.TouchActivity();
        const std::string text =
            BuildTouchJson(screen.Params().nOrderID, event.status, event.points, RecordingActive());
        RouteInputEvent(screen, text, &CMediaLink::OnTouchEvent);
        bytes += text.size();
        return 1;
    };
    auto jsonOnly = [&](const TouchEvent& event) {
        bytes += BuildTouchJson(123456, event.status, event.points, false).size();
        return 1;
    };
    auto mapOnly = [&](const TouchEvent& event) {
        bytes += event.points.size();
        return 1;
    };
    long long warm = 0;
    Rate(0.2, route, &warm);
    long long routed = 0, built = 0;
    const double routedRate = Rate(seconds, route, &routed);
    const double builtRate = Rate(seconds, jsonOnly, &built);
    long long mapped = 0;
    const double mapRate = Rate(seconds / 2, mapOnly, &mapped);
    // The steps around the JSON, each alone: the window's launch values (read three times per
    // event: mode, order number, sync state), the activity mark (the clock's time), the recording
    // state, and the routing of a ready text.
    auto callsPerSec = [&](auto call) {
        const double start = bench::NowMilliseconds();
        long long calls = 0;
        while (bench::NowMilliseconds() - start < 300.0) {
            for (int i = 0; i < 256; ++i) call();
            calls += 256;
        }
        return static_cast<double>(calls) * 1000.0 / (bench::NowMilliseconds() - start);
    };
    const double paramsRate = callsPerSec([&] { bytes += screen.Params().nOrderID != 0 ? 1 : 0; });
    const double activityRate = callsPerSec([&] { screen.TouchActivity(); });
    const double recordingRate = callsPerSec([&] { bytes += RecordingActive() ? 1 : 0; });
    const std::string sample = BuildTouchJson(123456, kTouchPress, {TouchPoint{0.5f, 0.5f}}, false);
    const double routeRate = callsPerSec([&] { RouteInputEvent(screen, sample, &CMediaLink::OnTouchEvent); });
    queue.Shutdown();
    std::printf(
        "{\"bench\":\"touch_throughput\",\"route\":\"media binding without a library\",\"seconds\":%.1f,"
        "\"events\":%lld,\"eventsPerSec\":%.0f,\"usPerEvent\":%.3f,\"mapAndJsonEventsPerSec\":%.0f,"
        "\"mapOnlyEventsPerSec\":%.0f,\"paramsReadsPerSec\":%.0f,\"activityMarksPerSec\":%.0f,"
        "\"recordingChecksPerSec\":%.0f,\"routesPerSec\":%.0f}\n",
        seconds, routed, routedRate, 1.0e6 / routedRate, builtRate, mapRate, paramsRate, activityRate,
        recordingRate, routeRate);
    std::fflush(stdout);
    return bytes > 0 ? 0 : 1;
}
