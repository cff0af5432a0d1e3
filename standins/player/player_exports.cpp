// The exported functions: a registry of open streams (handles are checked before use, so a
// stale or foreign handle is refused instead of crashing) and the shared callbacks.
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "decoder_warmup.h"
#include "interfaces/player_api.h"
#include "player_events.h"
#include "player_stream.h"

struct player_stream {
    player::PlayerStream stream;
};

namespace {

std::mutex g_lock;
std::set<player_stream*> g_streams;  // owned; deleted by player_close or player_destory
std::atomic<player_error_callback> g_errorCallback{nullptr};
std::atomic<player_log_callback> g_logCallback{nullptr};
bool g_winsockStarted = false;

// With PLAYER_CALL_LOG naming a file, each callback registration is appended to it as one line
// ("player_set_log_callback function" or "... null"), so that tests see which calls a program
// made. Read at every call: a test may set it while the library is loaded.
void NoteRegistration(const char* name, bool function) {
    char path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA("PLAYER_CALL_LOG", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    std::lock_guard<std::mutex> hold(g_lock);
    HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const std::string line = std::string(name) + (function ? " function\n" : " null\n");
    DWORD written = 0;
    WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(file);
}

// Takes a stream out of the registry when it is known.
player_stream* Take(player_handle handle) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto it = g_streams.find(handle);
    if (it == g_streams.end()) return nullptr;
    g_streams.erase(it);
    return handle;
}

// Runs fn on a known stream while holding the registry lock (fn must not block for long).
template <typename Fn>
int WithStream(player_handle handle, Fn fn) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!handle || g_streams.count(handle) == 0) return -1;
    return fn(handle->stream);
}

}  // namespace

namespace player {

void ReportError(int code, int kind) {
    player_error_callback callback = g_errorCallback.load();
    if (callback) callback(code, kind);
}

void Log(const std::string& text) {
    player_log_callback callback = g_logCallback.load();
    if (callback) callback(text.c_str());
}

}  // namespace player

extern "C" {

PLAYER_API int PLAYER_CALL player_init(void) {
    std::lock_guard<std::mutex> hold(g_lock);
    static bool warmed = false;
    if (!warmed) {
        warmed = true;
        player::WarmUpDecoder();
    }
    if (!g_winsockStarted) {
        WSADATA data;
        g_winsockStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }
    return g_winsockStarted ? 0 : -1;
}

PLAYER_API void PLAYER_CALL player_destory(void) {
    std::set<player_stream*> streams;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        streams.swap(g_streams);
    }
    for (player_stream* s : streams) delete s;
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_winsockStarted) WSACleanup();
    g_winsockStarted = false;
}

PLAYER_API void PLAYER_CALL player_set_error_callback(player_error_callback callback) {
    NoteRegistration("player_set_error_callback", callback != nullptr);
    g_errorCallback = callback;
}

PLAYER_API void PLAYER_CALL player_set_log_callback(player_log_callback callback) {
    NoteRegistration("player_set_log_callback", callback != nullptr);
    g_logCallback = callback;
}

PLAYER_API player_handle PLAYER_CALL player_open_tcp(const char* host, HWND window, int* socket_out,
                                                     const char* first_msg) {
    if (socket_out) *socket_out = 0;
    if (!host || !*host || !IsWindow(window)) return nullptr;
    {
        // Opening before player_init still works: Winsock is started on demand.
        std::lock_guard<std::mutex> hold(g_lock);
        if (!g_winsockStarted) {
            WSADATA data;
            g_winsockStarted = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        }
    }
    auto s = std::make_unique<player_stream>();
    int socketNumber = 0;
    if (!s->stream.Open(host, window, first_msg ? first_msg : "", &socketNumber)) return nullptr;
    if (socket_out) *socket_out = socketNumber;
    std::lock_guard<std::mutex> hold(g_lock);
    g_streams.insert(s.get());
    return s.release();
}

PLAYER_API int PLAYER_CALL player_play(player_handle player) {
    return WithStream(player, [](player::PlayerStream& s) {
        s.Play();
        return 0;
    });
}

PLAYER_API int PLAYER_CALL player_close(player_handle player) {
    player_stream* s = Take(player);
    if (!s) return -1;
    delete s;  // stops and joins its threads
    return 0;
}

PLAYER_API int PLAYER_CALL player_setrect(player_handle player, int layer, int x, int y, int width,
                                          int height, int rotated, int reserved) {
    (void)layer;
    (void)reserved;
    if (width < 0 || height < 0) return -1;
    return WithStream(player, [&](player::PlayerStream& s) {
        s.SetRect(x, y, width, height, rotated != 0);
        return 0;
    });
}

PLAYER_API int PLAYER_CALL player_setrotateflag(player_handle player, int rotation) {
    return WithStream(player, [&](player::PlayerStream& s) {
        s.SetRotation(rotation);
        return 0;
    });
}

PLAYER_API int PLAYER_CALL player_getparam(player_handle player, int id, void* value) {
    return WithStream(player, [&](player::PlayerStream& s) { return s.GetParam(id, value) ? 0 : -1; });
}

}  // extern "C"
