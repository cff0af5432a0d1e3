// The window's size, kept in portrait terms in "cache\screen.ini" of the program's folder so that
// the next window of any phone opens at the size the user left.
#include <string>

#include "common/program_dir.h"
#include "screen/screen_dlg.h"
#include "screen/screen_video.h"

namespace {

constexpr const char* kSection = "screen";
constexpr int kDefaultWidth = 480;
constexpr int kDefaultHeight = 830;

std::string GeometryFile() {
    return ProgramDir() + "cache\\screen.ini";
}

}  // namespace

void CScreenDlg::LoadGeometry() {
    const std::string file = GeometryFile();
    width_ = static_cast<int>(GetPrivateProfileIntA(kSection, "width", kDefaultWidth, file.c_str()));
    height_ = static_cast<int>(GetPrivateProfileIntA(kSection, "height", kDefaultHeight, file.c_str()));
    // A damaged value reads as 0 (or less): a window of no size helps nobody.
    if (width_ <= 0) width_ = kDefaultWidth;
    if (height_ <= 0) height_ = kDefaultHeight;
}

void CScreenDlg::SaveGeometry() {
    // A missing "cache" folder makes the write fail; the defaults then apply at the next start.
    const std::string file = GeometryFile();
    WritePrivateProfileStringA(kSection, "width", std::to_string(width_).c_str(), file.c_str());
    WritePrivateProfileStringA(kSection, "height", std::to_string(height_).c_str(), file.c_str());
}

void CScreenDlg::OnSize() {
    HWND hwnd = GetHWND();
    if (!video_->SurfaceMade() || hwnd == nullptr || IsIconic(hwnd)) return;
    RECT rc;
    GetWindowRect(hwnd, &rc);
    const int h = (rc.bottom - rc.top) - BarHeight();
    const int w = rc.right - rc.left;
    if (orientation_.load() != 0) {
        width_ = w;
        height_ = h;
    } else {
        width_ = h;
        height_ = w - (extraBarShown_ ? kExtraColumnWidth : 0);
    }
    SaveGeometry();
    LayoutToolbar();
}
