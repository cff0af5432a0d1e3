// Helpers of the toolkit tests: a log sink that keeps lines, a window whose tree comes from XML
// text, screenshots, real mouse input and a script of steps run by a thread timer inside modal
// message loops.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/skin_window.h"

namespace test {

// Collects the toolkit's log lines while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> Lines() const;
    bool Contains(const std::string& part) const;
};

// A window built from layout text (UTF-8, as layout files are); records every notify event as "name:type".
class CTextLayoutWindow : public ui::CSkinWindow {
public:
    explicit CTextLayoutWindow(std::string xml) : xml_(std::move(xml)) {}
    const char* GetWindowClassName() const override { return "TestTextLayoutWnd"; }
    std::string GetSkinFile() override { return std::string(); }
    ui::CControlUI* CreateControl(const std::string& type) override;
    void InitWindow() override;
    void Notify(ui::TNotifyUI& msg) override;

    std::vector<std::string> events;
    std::vector<std::string> builderTypes;  // types asked from the builder callback
    std::function<void(ui::TNotifyUI&)> onNotify;

private:
    std::string xml_;
};

// The window's picture as the screen shows it (children included), saved as PNG under
// TEST_OUTPUT_DIR/name.png. Returns the pixels (0x00RRGGBB, row-major) and size.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned int> pixels;
    // Pixels in the rectangle darker than `threshold` on every channel (text on a light ground).
    int CountDark(const RECT& rc, int threshold) const;
    // Pixels in the rectangle close to a colour (each channel within `tolerance`).
    int CountNear(const RECT& rc, unsigned int rgb, int tolerance) const;
};
Picture Screenshot(HWND hwnd, const std::string& name);

// Moves the pointer to a screen point and clicks the left button, through SendInput.
void ClickAt(POINT screen);
// Centre of a control in screen coordinates.
POINT ControlCentre(ui::CSkinWindow* window, const std::string& name);

// Steps run one after another from a thread timer (so they run inside any modal loop of the
// thread). A step returns true when done; false retries it at the next tick until it times out.
class Script {
public:
    using Step = std::function<bool()>;
    Script& Then(Step step, DWORD timeoutMs = 5000);
    void Start(UINT periodMs = 60);
    // Every step done in time; a step that timed out ends the script without it being done.
    bool Done() const { return next_ >= steps_.size() && failure_.empty(); }
    const std::string& Failure() const { return failure_; }
    ~Script();

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);
    void Run();
    struct Entry {
        Step step;
        DWORD timeout;
    };
    std::vector<Entry> steps_;
    size_t next_ = 0;
    DWORD stepStart_ = 0;
    UINT_PTR timer_ = 0;
    bool running_ = false;
    std::string failure_;
};

// Pumps messages of this thread for a while.
void PumpFor(DWORD milliseconds);
// Finds the top-level window of this process with a class name.
HWND FindProcessWindow(const char* className);

}  // namespace test
