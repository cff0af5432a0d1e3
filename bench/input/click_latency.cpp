// From a real click on the running program's video to the simulated phone's receipt of the touch.
// The phone and the program run as they do in the tests (the phone on loopback ports, the
// program installed into a scratch folder with the media library); the click is SendInput on
// the middle of the video's child window. A second thread waits in the phone's "wait" command
// for the press; the time runs from just before the button goes down to that command's answer,
// so it includes one loopback answer of the phone (its median round trip is printed beside it).
#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench_clock.h"
#include "input_bench.h"
#include "phone_process.h"
#include "process_support.h"

using namespace spine_test;

namespace {

void Button(DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof(in));
}

bool WaitFor(PhoneProcess& phone, DWORD ms) {
    const double deadline = bench::NowMilliseconds() + ms;
    while (bench::NowMilliseconds() < deadline) {
        if (phone.StateNumber("framesSent") > 0 && phone.StateNumber("controlClients") > 0) return true;
        Sleep(50);
    }
    return false;
}

int Fail(const char* what) {
    std::fprintf(stderr, "input_bench latency: %s\n", what);
    return 1;
}

}  // namespace

int RunClickLatency(int rounds) {
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return Fail("no Windows Sockets");
    char current[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, current);
    PhoneProcess phone;
    if (!phone.Start(Widen(std::string(current) + "\\"))) return Fail("phone.exe did not start");

    const std::string folder = FreshFolder("input-bench");
    const std::string exe = InstallProgram(folder);
    CopyFileA((BinDir() + "KVMediaView.dll").c_str(), (folder + "KVMediaView.dll").c_str(), FALSE);
    Process program;
    const std::string launch =
        LaunchJson({{"szDeviceVideoHost", "\"127.0.0.1:" + std::to_string(phone.videoPort()) + "\""},
                    {"szDeviceTcpHost", "\"127.0.0.1:" + std::to_string(phone.controlPort()) + "\""}});
    if (!program.Start(exe, launch)) return Fail("vidlomo.exe did not start");
    HWND screen = WaitForWindow(program.Pid(), "ScreenWnd", 15000);
    HWND child = nullptr;
    for (int i = 0; screen != nullptr && child == nullptr && i < 200; ++i) {
        child = FindWindowExA(screen, nullptr, "BUTTON", "vedio");
        if (child == nullptr) Sleep(50);
    }
    if (child == nullptr) return Fail("no video window");
    if (!WaitFor(phone, 15000)) return Fail("the phone got no video or control client");
    Sleep(1500);  // the media library's connection callback and steady pictures

    RECT rc;
    GetWindowRect(child, &rc);
    SetForegroundWindow(screen);
    std::vector<double> latencies, roundTrips;
    for (int round = 0; round < rounds + 3; ++round) {
        // A point near the middle, a little apart from the last one.
        SetCursorPos((rc.left + rc.right) / 2 + (round % 5) * 7 - 14,
                     (rc.top + rc.bottom) / 2 + (round % 3) * 9 - 9);
        Sleep(30);
        const double trip = bench::NowMilliseconds();
        const unsigned long long since = phone.LastCall();
        roundTrips.push_back(bench::NowMilliseconds() - trip);

        std::atomic<double> received{0};
        std::atomic<bool> got{false};
        std::thread waiter([&] {
            std::string text;
            got = phone.WaitCall("OnTouchEvent", since, &text, 5000);
            received = bench::NowMilliseconds();
        });
        Sleep(30);  // the phone is waiting before the button goes down
        const double pressed = bench::NowMilliseconds();
        Button(MOUSEEVENTF_LEFTDOWN);
        waiter.join();
        Button(MOUSEEVENTF_LEFTUP);
        if (!got) return Fail("a press did not reach the phone");
        // The first clicks bring the window to the front and warm the path up.
        if (round >= 3) latencies.push_back(received - pressed);
        std::string text;
        phone.WaitCall("OnTouchEvent", phone.LastCall() - 1, &text, 2000);  // the release
        Sleep(120);
    }
    PostMessageA(screen, WM_CLOSE, 2, 0);
    if (program.WaitExit(10000) == STILL_ACTIVE) program.Kill();
    std::printf(
        "{\"bench\":\"click_to_phone\",\"rounds\":%d,\"medianMs\":%.2f,\"p90Ms\":%.2f,\"minMs\":%.2f,"
        "\"maxMs\":%.2f,\"phoneCommandRoundTripMs\":%.2f}\n",
        rounds, bench::Median(latencies), bench::Percentile(latencies, 0.9), bench::Percentile(latencies, 0.0),
        bench::Percentile(latencies, 1.0), bench::Median(roundTrips));
    std::fflush(stdout);
    return 0;
}
