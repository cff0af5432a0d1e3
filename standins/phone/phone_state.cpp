/*
 * Holds everything the phone shows in one snapshot behind a mutex. Every change takes the lock,
 * edits the snapshot and bumps its version, so a drawer comparing version() knows when to redraw.
 * Touches arrive as fractions of the streamed frame and are stored in upright screen pixels.
 * Strokes, points per stroke and typed text are capped. Notices are stamped with GetTickCount and
 * cleared when a caller polls ExpireNotice.
 */
#include "phone_state.h"

#include <windows.h>

#include <cmath>

namespace phone {

namespace {
// At most five strokes are kept; past 400 points a stroke drops further moves; typed text keeps
// its last 4000 bytes.
constexpr size_t kKeptStrokes = 5;
constexpr size_t kMaxStrokePoints = 400;
constexpr size_t kMaxTypedBytes = 4000;
}  // namespace

PhoneState::PhoneState(int portraitWidth, int portraitHeight) {
    s_.portraitWidth = portraitWidth;
    s_.portraitHeight = portraitHeight;
}

PhoneSnapshot PhoneState::Snapshot() const {
    std::lock_guard<std::mutex> hold(lock_);
    return s_;
}

uint64_t PhoneState::version() const {
    std::lock_guard<std::mutex> hold(lock_);
    return s_.version;
}

// Any value is stored, but only 2 counts as landscape.
void PhoneState::SetRotate(int rotate) {
    std::lock_guard<std::mutex> hold(lock_);
    s_.rotate = rotate;
    s_.strokes.clear();  // marks of the old layout would land in the wrong places
    Bump();
}

// The caller must hold lock_. The frame is always portraitHeight by portraitWidth. For a 720x1280
// portrait screen the frame is 1280x720, and fx 0.25, fy 0.5 map to x = 720 - 360 = 360 and y =
// 0.25 * 1280 = 320.
TouchPoint PhoneState::FrameToScreen(float fx, float fy) const {
    const float frameW = static_cast<float>(s_.frameWidth());
    const float frameH = static_cast<float>(s_.frameHeight());
    TouchPoint p;
    if (s_.landscape()) {
        p.x = fx * frameW;
        p.y = fy * frameH;
    } else {
        // Inverse of the quarter turn used when the portrait screen is put into the frame.
        p.x = frameH - fy * frameH;
        p.y = fx * frameW;
    }
    return p;
}

void PhoneState::Touch(int status, float frameX, float frameY) {
    std::lock_guard<std::mutex> hold(lock_);
    TouchPoint p = FrameToScreen(frameX, frameY);
    // A press always starts a new stroke, even if the last one was never released; a move with no
    // open stroke starts one too. A release only marks the stroke and adds no point.
    if (status == 0 || s_.strokes.empty() || s_.strokes.back().released) {
        if (status != 0 && status != 2) return;  // a release without a press: nothing to draw
        s_.strokes.push_back(TouchStroke());
        while (s_.strokes.size() > kKeptStrokes) s_.strokes.pop_front();
    }
    TouchStroke& stroke = s_.strokes.back();
    if (status == 1) {
        stroke.released = true;
    } else if (stroke.points.size() < kMaxStrokePoints) {
        stroke.points.push_back(p);
    }
    Bump();
}

void PhoneState::AppendText(const std::string& utf8) {
    std::lock_guard<std::mutex> hold(lock_);
    s_.typedText += utf8;
    // With 4003 bytes, cut starts at 3 and moves past any continuation bytes, so the text never
    // exceeds 4000 bytes and never starts mid-character.
    if (s_.typedText.size() > kMaxTypedBytes) {
        // Keep the end; cut on a character boundary (skip UTF-8 continuation bytes).
        size_t cut = s_.typedText.size() - kMaxTypedBytes;
        while (cut < s_.typedText.size() && (static_cast<unsigned char>(s_.typedText[cut]) & 0xC0) == 0x80)
            ++cut;
        s_.typedText.erase(0, cut);
    }
    Bump();
}

void PhoneState::DeleteLastCharacter() {
    std::lock_guard<std::mutex> hold(lock_);
    std::string& t = s_.typedText;
    while (!t.empty() && (static_cast<unsigned char>(t.back()) & 0xC0) == 0x80) t.pop_back();
    if (!t.empty()) t.pop_back();
    Bump();
}

void PhoneState::SetClipboard(const std::string& utf8) {
    std::lock_guard<std::mutex> hold(lock_);
    s_.clipboardText = utf8;
    Bump();
}

std::string PhoneState::Clipboard() const {
    std::lock_guard<std::mutex> hold(lock_);
    return s_.clipboardText;
}

// The lock is released before AppendText, which takes the same non-recursive mutex; a snapshot
// taken in between sees the new pastedText without the appended text.
void PhoneState::Paste(const std::string& utf8) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        s_.pastedText = utf8;
    }
    AppendText(utf8);
}

std::string PhoneState::CutTypedText() {
    std::lock_guard<std::mutex> hold(lock_);
    std::string text;
    text.swap(s_.typedText);
    // Replaces the clipboard with all of the typed text and leaves the typed text empty.
    s_.clipboardText = text;
    Bump();
    return text;
}

void PhoneState::SetNotice(const std::string& utf8, int highlightedKey) {
    std::lock_guard<std::mutex> hold(lock_);
    s_.notice = utf8;
    s_.highlightedKey = highlightedKey;
    noticeTick_ = GetTickCount();
    Bump();
}

void PhoneState::SetRunningScript(const std::string& utf8) {
    std::lock_guard<std::mutex> hold(lock_);
    s_.runningScript = utf8;
    Bump();
}

void PhoneState::ChangeVolume(int delta) {
    std::lock_guard<std::mutex> hold(lock_);
    // The value is clamped to 0..15; the version is bumped even when the volume stays the same.
    s_.volume += delta;
    if (s_.volume < 0) s_.volume = 0;
    if (s_.volume > 15) s_.volume = 15;
    Bump();
}

void PhoneState::OpenApp(int index) {
    std::lock_guard<std::mutex> hold(lock_);
    // Reopening the same app leaves its strokes and the version untouched.
    if (s_.openApp == index) return;
    s_.openApp = index;
    s_.strokes.clear();
    Bump();
}

bool PhoneState::LastStrokeWasTap(float* x, float* y) const {
    std::lock_guard<std::mutex> hold(lock_);
    if (s_.strokes.empty() || !s_.strokes.back().released || s_.strokes.back().points.empty()) return false;
    const std::vector<TouchPoint>& points = s_.strokes.back().points;
    // The allowed drift scales with width: 24 pixels at 720 wide, 36 at 1080. Each point is
    // compared with the first point only.
    const float slop = 24.0f * s_.portraitWidth / 720.0f;
    for (const TouchPoint& p : points)
        if (std::fabs(p.x - points.front().x) > slop || std::fabs(p.y - points.front().y) > slop)
            return false;
    *x = points.front().x;
    *y = points.front().y;
    return true;
}

bool PhoneState::ExpireNotice(uint32_t nowTick, uint32_t maxAgeMs) {
    std::lock_guard<std::mutex> hold(lock_);
    if (s_.notice.empty() && s_.highlightedKey == 0) return false;
    // Unsigned subtraction keeps the age right across tick wraparound: a stamp of 0xFFFFFF00 and a
    // now of 0x100 give 512 ms.
    if (nowTick - noticeTick_ < maxAgeMs) return false;
    s_.notice.clear();
    s_.highlightedKey = 0;
    Bump();
    return true;
}

}  // namespace phone
