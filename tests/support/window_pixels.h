// A child window (in a top-level frame) for the player to draw into, the messages posted to it, and pixel
// helpers: capture a window, load and save pictures, compare them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Pixels {
    int width = 0, height = 0;
    std::vector<uint32_t> data;  // 0x00RRGGBB, rows top to bottom
};

struct PostedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class TestWindow {
public:
    TestWindow(int clientWidth, int clientHeight);
    ~TestWindow();
    HWND hwnd() const { return hwnd_; }
    void Resize(int clientWidth, int clientHeight);
    // Pumps messages until done() or the time is up; returns done().
    bool PumpUntil(const std::function<bool()>& done, unsigned timeoutMs);
    void Pump(unsigned ms) {
        PumpUntil([] { return false; }, ms);
    }
    // Custom messages (WM_APP range and the player's ids) seen so far.
    const std::vector<PostedMessage>& messages() const { return messages_; }
    bool Saw(UINT message) const;

private:
    static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
    HWND frame_ = nullptr;  // owned: the top-level window
    HWND hwnd_ = nullptr;   // owned by frame_: the child the player draws into
    std::vector<PostedMessage> messages_;
};

Pixels CaptureClient(HWND window);
bool LoadPicture(const std::wstring& path, Pixels* out);
bool SavePng(const Pixels& pixels, const std::wstring& path);
// Mean absolute difference per channel (0..255) over the common size; 255 when sizes differ.
double MeanDifference(const Pixels& a, const Pixels& b);
Pixels Turn180(const Pixels& p);
// Width and height from a PNG file's header; false when it is not a PNG.
bool PngSize(const std::wstring& path, int* width, int* height);
std::wstring OutputFolder();  // TEST_OUTPUT_DIR with a trailing backslash
