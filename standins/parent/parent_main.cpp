// Parent client stand-in: the window the program reports to, the starter of vidlomo.exe and a log
// of everything it receives. See parent_protocol.h for how tests drive it.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "parent/children.h"
#include "parent/message_log.h"
#include "interfaces/parent_messages.h"
#include "parent/parent_protocol.h"

namespace {

// Reply timer ids count up from 100, so they never equal the poll timer's id.
constexpr UINT_PTR kPollTimer = 1;
constexpr UINT_PTR kFirstReplyTimer = 100;

struct Options {
    std::string logPath = "parent_standin.log";
    std::vector<std::pair<std::string, std::string>> starts;  // exe, launch file
    UINT replyDelayMs = 300;
    bool reply = true;
    bool exitWithChildren = false;
};

struct State {
    Options options;
    CMessageLog* log = nullptr;  // borrowed from WinMain
    CChildren children;
    // An entry is added when a restart request arrives and erased when its timer fires.
    std::map<UINT_PTR, int> pendingReplies;  // timer id -> window number
    UINT_PTR nextTimer = kFirstReplyTimer;
};

// This is set before the window is created and cleared after the loop, since WindowProc reads it
// for every message it handles.
State* g_state = nullptr;  // borrowed from WinMain

bool ReadFileBytes(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return true;
}

Options ParseOptions() {
    Options options;
    int argc = __argc;
    char** argv = __argv;
    // Unknown arguments, and options missing their values, are skipped. Example: "--start a.exe
    // launch.json" adds the pair (a.exe, launch.json).
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--log" && i + 1 < argc) {
            options.logPath = argv[++i];
        } else if (arg == "--start" && i + 2 < argc) {
            options.starts.emplace_back(argv[i + 1], argv[i + 2]);
            i += 2;
        } else if (arg == "--reply-delay" && i + 1 < argc) {
            // A non-number gives 0, which fires the reply timer with no wait.
            options.replyDelayMs = static_cast<UINT>(atoi(argv[++i]));
        } else if (arg == "--no-reply") {
            options.reply = false;
        } else if (arg == "--exit-with-children") {
            options.exitWithChildren = true;
        }
    }
    return options;
}

void SendRelaunch(int winId) {
    Child* child = g_state->children.FindByWinId(winId);
    HWND screen = child != nullptr ? CChildren::FindScreenWindow(child->pid) : nullptr;
    bool sent = false;
    if (screen != nullptr) {
        COPYDATASTRUCT block = {};
        block.dwData = parent_standin::kRelaunchData;
        // The text is sent without a terminating zero byte.
        block.cbData = static_cast<DWORD>(child->launchText.size());
        block.lpData = const_cast<char*>(child->launchText.data());
        DWORD_PTR result = 0;
        // The send waits at most 2000 ms and gives up at once on a hung window.
        sent = SendMessageTimeoutA(screen, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&block), SMTO_ABORTIFHUNG,
                                   2000, &result) != 0;
    }
    // sent=0 covers three cases: no running child with that number, no window found, or a failed
    // or timed-out send.
    g_state->log->LogNote("relaunch winid=" + std::to_string(winId) + " sent=" + (sent ? "1" : "0"));
}

void RunCommand(HWND self, const std::string& command) {
    std::istringstream in(command);
    std::string verb;
    in >> verb;
    if (verb == "quit") {
        PostMessageA(self, WM_CLOSE, 0, 0);
        return;
    }
    int winId = 0;
    in >> winId;
    Child* child = g_state->children.FindByWinId(winId);
    HWND screen = child != nullptr ? CChildren::FindScreenWindow(child->pid) : nullptr;
    if (verb == "post-screen") {
        unsigned message = 0;
        unsigned long long wParam = 0;
        long long lParam = 0;
        in >> message >> wParam >> lParam;
        if (screen != nullptr)
            PostMessageA(screen, message, static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam));
    } else if (verb == "copydata-screen") {
        unsigned long long dwData = 0;
        in >> dwData;
        std::string text;
        std::getline(in, text);
        // Only the single separator space is removed. Example: "copydata-screen 3 7 hello world"
        // sends dwData 7 and the 11 bytes "hello world".
        if (!text.empty() && text[0] == ' ') text.erase(0, 1);
        if (screen != nullptr) {
            COPYDATASTRUCT block = {};
            block.dwData = static_cast<ULONG_PTR>(dwData);
            block.cbData = static_cast<DWORD>(text.size());
            block.lpData = const_cast<char*>(text.data());
            DWORD_PTR result = 0;
            SendMessageTimeoutA(screen, WM_COPYDATA, reinterpret_cast<WPARAM>(self),
                                reinterpret_cast<LPARAM>(&block), SMTO_ABORTIFHUNG, 2000, &result);
        }
    }
}

void PollChildren(HWND self) {
    for (Child* child : g_state->children.CollectExited()) {
        DWORD code = 0;
        GetExitCodeProcess(child->process, &code);
        g_state->log->LogNote("exited pid=" + std::to_string(child->pid) + " code=" + std::to_string(code));
    }
    // With --exit-with-children and no started child, AllExited is already true at the first poll,
    // 100 ms after start.
    if (g_state->options.exitWithChildren && g_state->children.AllExited()) DestroyWindow(self);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COPYDATA: {
            const COPYDATASTRUCT* block = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            // Control commands are run, not logged; every other copy-data block is logged with its
            // bytes.
            if (block != nullptr && block->dwData == parent_standin::kControlData) {
                RunCommand(hwnd, std::string(static_cast<const char*>(block->lpData), block->cbData));
                return TRUE;
            }
            g_state->log->LogMessage(message, wParam, lParam);
            return TRUE;
        }
        // This is matched here before the private-message range check below, so it is written as a
        // note, not logged as a message.
        case parent_standin::kMsgHang:
            g_state->log->LogNote("hang ms=" + std::to_string(wParam));  // tests wait for this line
            Sleep(static_cast<DWORD>(wParam));  // the window thread answers nothing meanwhile
            return 0;
        case WM_TIMER:
            if (wParam == kPollTimer) {
                PollChildren(hwnd);
            } else {
                // Reply timers repeat until killed, so killing first makes each one send only a
                // single relaunch.
                KillTimer(hwnd, wParam);
                auto pending = g_state->pendingReplies.find(wParam);
                if (pending != g_state->pendingReplies.end()) {
                    const int winId = pending->second;
                    g_state->pendingReplies.erase(pending);
                    SendRelaunch(winId);
                }
            }
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    // Every private message from WM_USER up to WM_APP - 1 is logged and answered with 0.
    if (message >= WM_USER && message < WM_APP) {
        g_state->log->LogMessage(message, wParam, lParam);
        if (message == parent_messages::kRestartRequest && g_state->options.reply) {
            // As the real parent does: a moment later the window gets a fresh launch object.
            const UINT_PTR timer = g_state->nextTimer++;
            // wParam carries the window number whose newest running child gets the relaunch.
            g_state->pendingReplies[timer] = static_cast<int>(wParam);
            SetTimer(hwnd, timer, g_state->options.replyDelayMs, nullptr);
        }
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    State state;
    state.options = ParseOptions();
    CMessageLog log(state.options.logPath);
    state.log = &log;
    g_state = &state;

    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"WebViewWindowClass";
    if (!RegisterClassExW(&windowClass)) return 1;
    HWND hwnd = CreateWindowExW(0, L"WebViewWindowClass", L"塔沃云手机", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                0, 320, 200, nullptr, nullptr, instance, nullptr);
    if (hwnd == nullptr) return 1;
    // The poll timer runs every 100 ms for the whole life of the window.
    SetTimer(hwnd, kPollTimer, 100, nullptr);

    for (const auto& start : state.options.starts) {
        std::string launchText;
        Child* child = nullptr;
        // A failed start, whether from reading the launch file or from creating the process, is
        // noted, and the next start is tried.
        if (!ReadFileBytes(start.second, launchText) ||
            !state.children.Start(start.first, launchText, &child)) {
            log.LogNote("start-failed exe=" + start.first);
            continue;
        }
        log.LogNote("started winid=" + std::to_string(child->winId) + " pid=" + std::to_string(child->pid));
    }

    MSG message;
    // The loop ends on WM_QUIT, posted by WM_DESTROY, or on -1 when GetMessageW fails.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The children's handles are closed when state goes out of scope, but the processes keep
    // running.
    g_state = nullptr;
    return 0;
}
