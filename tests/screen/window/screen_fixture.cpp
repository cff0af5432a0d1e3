/*
 * Helpers behind the screen window tests. The geometry file lives in a cache folder under the
 * program folder, and RemoveGeometryFile resets it so the next window starts from default sizes.
 * MakeParams turns launch JSON plus overrides into LaunchParams and records a non-fatal failure if
 * parsing fails. ScreenWindow builds a CScreenDlg bound to its own CMsgQueue and shows it. On
 * destruction it shuts that queue down before destroying the dialog.
 */
#include "screen_fixture.h"

#include <gtest/gtest.h>

#include "common/program_dir.h"
#include "process_support.h"

namespace screen_test {

std::string GeometryFile() {
    return ProgramDir() + "cache\\screen.ini";
}

void RemoveGeometryFile() {
    // Makes sure the cache folder exists for the window's save; both calls are unchecked, so an
    // existing folder or a missing file is not a failure.
    CreateDirectoryA((ProgramDir() + "cache").c_str(), nullptr);
    DeleteFileA(GeometryFile().c_str());
}

LaunchParams MakeParams(const std::map<std::string, std::string>& overrides) {
    LaunchParams params;
    const bool parsed = ParseLaunchParams(spine_test::LaunchJson(overrides), params);
    EXPECT_TRUE(parsed);
    return params;
}

ScreenWindow::ScreenWindow(const LaunchParams& params) {
    dlg_ = std::make_unique<CScreenDlg>(params, spine_test::LaunchJson(), queue_);
    EXPECT_TRUE(dlg_->CreateAndShow());
    Pump(50);
}

ScreenWindow::~ScreenWindow() {
    // The queue is shut down before the dialog is destroyed, and the pump afterwards lets messages
    // left over from teardown be handled.
    queue_.Shutdown();
    dlg_.reset();
    Pump(20);
}

bool ScreenWindow::Visible(const char* name) {
    ui::CControlUI* control = Control(name);
    return control != nullptr && control->IsVisible();
}

ui::CControlUI* ScreenWindow::Control(const char* name) {
    ui::CControlUI* control = dlg_->FindControl(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
}

SIZE ScreenWindow::WindowSize() {
    RECT rc;
    GetWindowRect(Hwnd(), &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

}  // namespace screen_test
