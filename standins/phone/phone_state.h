// What the simulated phone shows: orientation, the last touches, the typed text, the clipboard
// and short notices. Shared between the control channel (which changes it) and the frame
// producer (which draws it); every change bumps `version` so the producer redraws only then.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace phone {

struct TouchPoint {
    float x = 0;  // upright screen pixels
    float y = 0;
};

struct TouchStroke {
    std::vector<TouchPoint> points;
    bool released = false;
};

// A consistent copy for drawing.
struct PhoneSnapshot {
    int rotate = 1;           // value reported to the library; 2 = landscape
    int portraitWidth = 720;  // the phone's natural (portrait) screen size
    int portraitHeight = 1280;
    std::deque<TouchStroke> strokes;
    std::string typedText;      // UTF-8
    std::string clipboardText;  // UTF-8, the phone's own clipboard
    std::string pastedText;     // UTF-8, the last text pasted from the computer
    std::string notice;         // UTF-8, short notice (key names, shake, QR code, ...)
    std::string runningScript;  // UTF-8, the script the phone's agent runs, "" when none
    int highlightedKey = 0;     // 1 back, 2 home, 3 recent apps while recently pressed
    int volume = 8;             // 0..15
    int openApp = -1;           // index into GridApps() of the app on screen, -1 = home screen
    uint64_t version = 0;

    bool landscape() const { return rotate == 2; }
    int screenWidth() const { return landscape() ? portraitHeight : portraitWidth; }
    int screenHeight() const { return landscape() ? portraitWidth : portraitHeight; }
    // The streamed frame is always landscape-shaped: a portrait screen is sent turned a quarter
    // counter-clockwise, and the player turns it back.
    int frameWidth() const { return portraitHeight; }
    int frameHeight() const { return portraitWidth; }
};

class PhoneState {
public:
    PhoneState(int portraitWidth, int portraitHeight);

    PhoneSnapshot Snapshot() const;
    uint64_t version() const;

    void SetRotate(int rotate);
    // Touch in fractions of the streamed frame; status 0 press, 2 move, 1 release.
    void Touch(int status, float frameX, float frameY);
    void AppendText(const std::string& utf8);
    void DeleteLastCharacter();
    void SetClipboard(const std::string& utf8);
    std::string Clipboard() const;
    void Paste(const std::string& utf8);
    std::string CutTypedText();
    void SetNotice(const std::string& utf8, int highlightedKey = 0);
    // The script the agent runs, shown on the screen until it ends ("" for none).
    void SetRunningScript(const std::string& utf8);
    void ChangeVolume(int delta);
    void OpenApp(int index);  // -1 returns to the home screen
    // After a release: true when the finished stroke was a tap (it stayed within a few pixels);
    // *x, *y get its point in screen pixels.
    bool LastStrokeWasTap(float* x, float* y) const;
    // Clears notices older than `maxAgeMs`; returns true when something changed.
    bool ExpireNotice(uint32_t nowTick, uint32_t maxAgeMs);

private:
    TouchPoint FrameToScreen(float fx, float fy) const;
    void Bump() { ++s_.version; }

    mutable std::mutex lock_;
    PhoneSnapshot s_;
    uint32_t noticeTick_ = 0;
};

}  // namespace phone
