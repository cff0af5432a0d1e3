// Benchmarks of the stand-in stream player against the simulated phone (not tests):
//   player_bench.exe throughput [--seconds N] [--width W --height H]
//       frames drawn per second into a portrait window of W x H (default 720 x 1280) while the
//       phone streams as fast as it can, and the CPU time of this process per drawn frame
//       --distinct: every picture differs from the one before (two pictures of the phone,
//       alternating, served by this program at 100 a second), so each one is decoded
//   BENCH_TRACE=1 in the environment prints the player's log lines with their times
//   player_bench.exe first-frame --port N
//       milliseconds from this process's creation to the first picture on screen, with the
//       phone already running on video port N
//   player_bench.exe bare-window
//       milliseconds from this process's creation to the first paint of a bare Win32 window
// Prints one line of JSON. phone.exe is started from the program's folder.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <memory>
#include <thread>

#include "bench_clock.h"
#include "interfaces/player_api.h"
#include "protocol/control_wire.h"
#include "protocol/net_io.h"
#include "protocol/video_wire.h"

namespace {

// Looks an export up by name and casts it to the given function-pointer type through void*;
// GetProcAddress gives null when the export is absent.
template <typename Fn>
Fn Bind(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// FILETIME counts 100 ns ticks, so dividing by 1e7 gives seconds; used both for absolute times and
// for the CPU durations GetProcessTimes reports.
double FileTimeSeconds(const FILETIME& t) {
    ULARGE_INTEGER v;
    v.LowPart = t.dwLowDateTime;
    v.HighPart = t.dwHighDateTime;
    return v.QuadPart / 1e7;
}

// Milliseconds since this process was created.
double SinceCreation() {
    // Creation time and the current system time share the FILETIME epoch, so their difference
    // includes loading and start-up before main, which is what the first-frame and bare-window
    // figures report.
    FILETIME created, exited, kernel, user, now;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    GetSystemTimeAsFileTime(&now);
    return (FileTimeSeconds(now) - FileTimeSeconds(created)) * 1000.0;
}

// Kernel plus user time summed over all threads of the process, so the player's own threads and
// any serving thread count toward the CPU per frame.
double ProcessCpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    return FileTimeSeconds(kernel) + FileTimeSeconds(user);
}

// Log callback handed to the player; the environment is read on every line, so setting BENCH_TRACE
// needs no other switch.
void PLAYER_CALL LogLine(const char* text) {
    if (getenv("BENCH_TRACE")) fprintf(stderr, "%.1f %s\n", SinceCreation(), text);
}

// Both flags are set inside Proc, which runs on the thread that created the window and dispatches
// in Pump, so plain bools are enough.
bool g_painted = false;
bool g_firstFrame = false;

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The player's first-frame notice ends the wait in main and marks the time of the first
    // picture.
    if (message == PLAYER_MSG_FIRST_FRAME) {
        g_firstFrame = true;
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        // BeginPaint/EndPaint validate the update region; without them WM_PAINT would keep
        // arriving. The first paint sets the flag the bare-window mode waits on.
        FillRect(ps.hdc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(hwnd, &ps);
        g_painted = true;
        return 0;
    }
    // Returning nonzero reports the background as erased, so Windows does no separate erase before
    // paints.
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeWindow(int width, int height) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PlayerBench";
    RegisterClassW(&wc);
    // WS_POPUP has no border or caption, so the client area is exactly width x height at the
    // screen's corner.
    return CreateWindowExW(0, wc.lpszClassName, L"player bench", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                           nullptr, nullptr, wc.hInstance, nullptr);
}

// Checks done before each round, drains all queued messages, then sleeps until input arrives or 5
// ms pass; returns false once the deadline passes without done, true at once if done already
// holds.
template <typename Done>
bool Pump(Done done, double seconds) {
    const double end = bench::NowSeconds() + seconds;
    while (!done()) {
        if (bench::NowSeconds() > end) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

// Keeps the program's path up to and including the last backslash, so file names can be appended
// directly.
std::wstring Folder() {
    wchar_t path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    std::wstring text(path, n);
    return text.substr(0, text.rfind(L'\\') + 1);
}

// Starts phone.exe and returns its video port (0 on failure) and its command port.
int StartPhone(int fps, PROCESS_INFORMATION* process, int* commandPort) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The ports file carries this process's id so that several runs at once do not read each
    // other's file; it is deleted first so an old one is never read.
    const std::wstring ports =
        std::wstring(temp) + L"player_bench_ports_" + std::to_wstring(GetCurrentProcessId()) + L".json";
    DeleteFileW(ports.c_str());
    std::wstring command =
        L"\"" + Folder() + L"phone.exe\" --fps " + std::to_wstring(fps) + L" --ports-file \"" + ports + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, process))
        return 0;
    // Polls up to 300 times, 20 ms apart, about 6 seconds, for the phone to write the file.
    for (int i = 0; i < 300; ++i) {
        Sleep(20);
        FILE* f = _wfopen(ports.c_str(), L"rb");
        if (!f) continue;
        char text[256] = {};
        // The buffer is zeroed and at most 255 bytes are read, so the text stays terminated for
        // strstr.
        fread(text, 1, sizeof(text) - 1, f);
        fclose(f);
        const char* video = strstr(text, "\"video\":");
        const char* command = strstr(text, "\"command\":");
        *commandPort = command ? atoi(command + 10) : 0;
        DeleteFileW(ports.c_str());
        return video ? atoi(video + 8) : 0;
    }
    return 0;
}

void StopPhone(PROCESS_INFORMATION* process) {
    // hProcess stays null when the video port was given on the command line, since no phone was
    // started then.
    if (!process->hProcess) return;
    TerminateProcess(process->hProcess, 0);
    CloseHandle(process->hProcess);
    CloseHandle(process->hThread);
}

// Returns an empty string when the file cannot be opened; FetchTwoFrames treats empty as the
// picture not written yet.
std::string ReadWhole(const std::wstring& path) {
    std::string bytes;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return bytes;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0) bytes.append(buffer, n);
    fclose(f);
    return bytes;
}

// One request, one answer line: the line reader is made anew for each call.
std::string Ask(SOCKET s, const std::string& line) {
    standin::SendLine(s, line);
    standin::LineReader reader(s);
    std::string answer;
    reader.ReadLine(&answer);
    return answer;
}

// Two different pictures of the phone (portrait and landscape screen) as JPEG records.
bool FetchTwoFrames(int commandPort, std::string records[2]) {
    int error = 0;
    standin::SocketHandle s =
        standin::ConnectTcp("127.0.0.1", static_cast<uint16_t>(commandPort), 5000, &error);
    if (!s.valid()) {
        fprintf(stderr, "no command port %d\n", commandPort);
        return false;
    }
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    for (int i = 0; i < 2; ++i) {
        // The second picture is taken after turning the phone's screen, with 500 ms for the change
        // to show, so the two pictures differ; the end restores it with rotate 1.
        if (i == 1) {
            Ask(s.get(), "rotate 2");
            Sleep(500);
        }
        const std::wstring path = std::wstring(temp) + L"player_bench_frame" + std::to_wstring(i) + L".jpg";
        char narrow[MAX_PATH * 3];
        // The command protocol is narrow text, so the wide temp path goes over as UTF-8.
        WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, narrow, sizeof(narrow), nullptr, nullptr);
        std::string answer, jpeg;
        // Up to 100 tries 100 ms apart, about 10 seconds, until the file has content.
        for (int attempt = 0; attempt < 100 && jpeg.empty(); ++attempt) {  // the phone may still be starting
            if (attempt) Sleep(100);
            answer = Ask(s.get(), std::string("frame ") + narrow);
            jpeg = ReadWhole(path);
        }
        if (jpeg.empty()) fprintf(stderr, "frame: %s\n", answer.c_str());
        DeleteFileW(path.c_str());
        if (jpeg.empty()) return false;
        // Both records are wrapped as JPEG video records with the same 1280 x 720 dimensions in
        // their header.
        records[i] = standin::MakeVideoRecord(standin::kVideoKindJpeg, 1280, 720, jpeg);
    }
    Ask(s.get(), "rotate 1");
    return true;
}

// Serves the two records alternately, 100 a second (more than the player can decode, few enough
// that serving them costs little of the measured CPU). Returns the port.
int ServeAlternating(const std::string records[2], std::thread* server) {
    int error = 0;
    uint16_t port = 0;
    // Port 0 lets the system choose a free loopback port, returned through port; the shared
    // pointer keeps the listening socket alive inside the thread after this function returns.
    auto listener = std::make_shared<standin::SocketHandle>(standin::ListenLoopback(0, &port, &error));
    if (!listener->valid()) return 0;
    std::string a = records[0], b = records[1];
    *server = std::thread([listener, a, b] {
        // Serves a single connection. The client's first message, a 4-byte big-endian length and
        // its body, is read and discarded before any picture is sent.
        standin::SocketHandle c(accept(listener->get(), nullptr, nullptr));
        uint8_t length[4];
        if (!standin::RecvAll(c.get(), length, 4)) return;
        std::string first(standin::GetBigEndian32(length), '\0');
        if (!first.empty() && !standin::RecvAll(c.get(), &first[0], first.size())) return;
        // Sends the records in turn until a send fails; the 10 ms pause gives about 100 records a
        // second.
        for (uint64_t i = 0;; ++i) {
            const std::string& r = i % 2 ? b : a;
            if (!standin::SendAll(c.get(), r.data(), r.size())) return;
            Sleep(10);
        }
    });
    return port;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "throughput";
    double seconds = 5;
    int width = 720, height = 1280, givenPort = 0;
    bool distinct = false;
    // --distinct takes no value; the other options take the next argument, and an option left
    // without one at the end stops the parsing.
    for (int i = 2; i < argc; ++i) {
        if (!strcmp(argv[i], "--distinct")) {
            distinct = true;
            continue;
        }
        if (i + 1 >= argc) break;
        if (!strcmp(argv[i], "--port"))
            givenPort = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--seconds"))
            seconds = atof(argv[++i]);
        else if (!strcmp(argv[i], "--width"))
            width = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--height"))
            height = atoi(argv[++i]);
    }
    // Loads no player at all: time from creation to the first WM_PAINT, as a floor for the
    // first-frame figure; it prints even if the 10-second wait runs out.
    if (mode == "bare-window") {
        MakeWindow(360, 640);
        Pump([] { return g_painted; }, 10);
        printf("{\"mode\":\"bare-window\",\"ms\":%.1f}\n", SinceCreation());
        return 0;
    }

    HMODULE module = LoadLibraryA(PLAYER_DLL_NAME);
    if (!module) {
        fprintf(stderr, "player.dll missing\n");
        return 1;
    }
    auto init = Bind<player_init_fn>(module, "player_init");
    auto open = Bind<player_open_tcp_fn>(module, "player_open_tcp");
    auto play = Bind<player_play_fn>(module, "player_play");
    auto setRect = Bind<player_setrect_fn>(module, "player_setrect");
    auto setRotate = Bind<player_setrotateflag_fn>(module, "player_setrotateflag");
    auto getParam = Bind<player_getparam_fn>(module, "player_getparam");
    auto close = Bind<player_close_fn>(module, "player_close");
    init();
    Bind<player_set_log_callback_fn>(module, "player_set_log_callback")(LogLine);
    PROCESS_INFORMATION phone = {};
    int port = givenPort, commandPort = 0;
    // The phone runs at 30 frames a second for first-frame and 240 for throughput, faster than the
    // player draws. With --port no phone is started and commandPort stays 0, so --distinct then
    // fails below.
    if (!port) port = StartPhone(mode == "first-frame" ? 30 : 240, &phone, &commandPort);
    if (!port) {
        fprintf(stderr, "phone.exe did not start\n");
        return 1;
    }
    std::thread server;
    if (distinct) {
        std::string records[2];
        // With --distinct the player connects to this program's server instead of the phone, so
        // the video port is replaced by the server's.
        if (!commandPort || !FetchTwoFrames(commandPort, records) ||
            !(port = ServeAlternating(records, &server))) {
            fprintf(stderr, "cannot serve distinct pictures\n");
            StopPhone(&phone);
            return 1;
        }
        // Detached because the serving loop ends only when a send fails; it runs until the process
        // exits.
        server.detach();
    }
    // These marks around window creation and stream opening split the first-frame time into its
    // stages.
    const double beforeWindow = SinceCreation();
    HWND window = MakeWindow(width, height);
    const double afterWindow = SinceCreation();
    const std::string host = "127.0.0.1:" + std::to_string(port);
    int socket = 0;
    player_handle player = open(host.c_str(), window, &socket, "");
    if (!player) {
        fprintf(stderr, "cannot open the stream\n");
        StopPhone(&phone);
        return 1;
    }
    const double afterOpen = SinceCreation();
    setRect(player, 0, 0, 0, height, width, 1, 0);
    setRotate(player, 3);
    play(player);
    // Waits up to 20 seconds for the player's first-frame message before any measurement.
    if (!Pump([] { return g_firstFrame; }, 20)) {
        fprintf(stderr, "no picture\n");
        StopPhone(&phone);
        return 1;
    }
    if (mode == "first-frame") {
        printf(
            "{\"mode\":\"first-frame\",\"ms\":%.1f,\"windowStartMs\":%.1f,\"windowDoneMs\":%.1f,"
            "\"openedMs\":%.1f}\n",
            SinceCreation(), beforeWindow, afterWindow, afterOpen);
        close(player);
        StopPhone(&phone);
        return 0;
    }
    // Warm up one second, then measure.
    Pump([] { return false; }, 1.0);
    int drawn0 = 0, received0 = 0, drawn1 = 0, received1 = 0;
    // Counters and CPU time are read both before and after the measured pump, so the warm-up
    // second and start-up are excluded.
    getParam(player, PLAYER_PARAM_FRAMES_DRAWN, &drawn0);
    getParam(player, PLAYER_PARAM_FRAMES_RECV, &received0);
    const double cpu0 = ProcessCpuSeconds(), t0 = bench::NowSeconds();
    Pump([] { return false; }, seconds);
    const double cpu1 = ProcessCpuSeconds(), t1 = bench::NowSeconds();
    getParam(player, PLAYER_PARAM_FRAMES_DRAWN, &drawn1);
    getParam(player, PLAYER_PARAM_FRAMES_RECV, &received1);
    const double elapsed = t1 - t0;
    const int drawn = drawn1 - drawn0;
    // CPU per frame is guarded against zero frames drawn; cpuCores is CPU seconds per wall second,
    // so values above 1 mean more than one core busy.
    printf(
        "{\"mode\":\"throughput%s\",\"window\":\"%dx%d\",\"seconds\":%.2f,\"framesReceived\":%d,"
        "\"framesDrawn\":%d,"
        "\"fps\":%.1f,\"cpuMsPerFrame\":%.2f,\"cpuCores\":%.2f}\n",
        distinct ? "-distinct" : "", width, height, elapsed, received1 - received0, drawn, drawn / elapsed,
        drawn ? (cpu1 - cpu0) * 1000.0 / drawn : 0.0, (cpu1 - cpu0) / elapsed);
    close(player);
    StopPhone(&phone);
    return 0;
}
