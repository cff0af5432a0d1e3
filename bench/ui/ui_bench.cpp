// Time per layout and per full paint of the phone window's layout at 480 x 860, averaged over
// many rounds after a warm-up. Prints one JSON line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "bench_clock.h"
#include "ui/container.h"
#include "ui/skin.h"
#include "ui/skin_window.h"

namespace {

// The phone window's layout with a black stand-in for the video surface.
class CBenchWindow : public ui::CSkinWindow {
public:
    const char* GetWindowClassName() const override { return "BenchScreenWnd"; }
    std::string GetSkinFile() override { return "screen.xml"; }
    ui::CControlUI* CreateControl(const std::string& type) override {
        if (type != "Vedio") return nullptr;
        auto* surface = new ui::CControlUI();
        surface->SetBkColor(0xFF000000);
        return surface;
    }
};

int CountControls(ui::CControlUI* control) {
    int count = 1;
    if (auto* container = dynamic_cast<ui::CContainerUI*>(control)) {
        for (int i = 0; i < container->GetCount(); ++i) count += CountControls(container->GetItemAt(i));
    }
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 500;
    ui::Startup();
    if (!ui::LoadSkinResource()) return 1;
    CBenchWindow window;
    if (!window.Create(nullptr, "bench", WS_POPUP, 0, 0, 0, 480, 860)) return 1;
    window.ShowWindow(true, false);
    // Show the recording bar and the extra column too: every control of the layout is laid out.
    for (const char* name : {"recodebk", "toolsexbk", "menubtn", "pngbtn", "macrobtn"}) {
        if (ui::CControlUI* control = window.FindControl(name)) control->SetVisible(true);
    }
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 480, 860);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int i = 0; i < 20; ++i) {  // warm-up: fonts, images, caches
        window.LayoutNow();
        window.PaintTo(dc);
    }
    double start = bench::NowMilliseconds();
    for (int i = 0; i < rounds; ++i) window.LayoutNow();
    double layoutMs = (bench::NowMilliseconds() - start) / rounds;
    start = bench::NowMilliseconds();
    for (int i = 0; i < rounds; ++i) window.PaintTo(dc);
    double paintMs = (bench::NowMilliseconds() - start) / rounds;
    std::printf(
        "{\"controls\":%d,\"width\":480,\"height\":860,\"rounds\":%d,\"layoutMs\":%.3f,\"paintMs\":%.3f}\n",
        CountControls(window.GetRoot()), rounds, layoutMs, paintMs);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return 0;
}
