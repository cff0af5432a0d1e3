// The surface's native child window: the player draws into it; while no video plays it shows the
// status text and, after a failure, the failure picture and the retry button.
#include <algorithm>
#include <memory>

#include "common/main_log.h"
#include "common/window_post.h"
#include "interfaces/player_api.h"
#include "ui/code_page.h"
#include "ui/gdiplus_include.h"
#include "ui/image_cache.h"
#include "ui/skin_window.h"
#include "ui/text.h"
#include "video/video_start_thread.h"
#include "video/surface_status.h"
#include "video/video_surface.h"

namespace {

// Where the pictures go relative to the centre of the child's client area, and their sizes.
constexpr int kFailLeft = -35, kFailTop = -96, kFailWidth = 71, kFailHeight = 91;
constexpr int kRetryLeft = -60, kRetryTop = 30, kRetryWidth = 121, kRetryHeight = 37;

void DrawPicture(Gdiplus::Graphics& graphics, const char* path, int x, int y, int width, int height) {
    std::shared_ptr<Gdiplus::Bitmap> image = ui::GetImage(path);
    if (image) graphics.DrawImage(image.get(), x, y, width, height);
}

bool IsDoubleClick(UINT message) {
    return message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
}

}  // namespace

void CVedioUI::CreateChildWindow() {
    if (child_ != nullptr || window_ == nullptr || window_->GetHWND() == nullptr) return;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP;
    if (IsVisible()) style |= WS_VISIBLE;
    child_ = CreateWindowExA(WS_EX_LEFT, "BUTTON", "vedio", style, pos_.left, pos_.top,
                             pos_.right - pos_.left, pos_.bottom - pos_.top, window_->GetHWND(), nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    if (child_ == nullptr) return;
    childContext_.reset(new ChildContext{this});
    SetWindowLongPtrA(child_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(childContext_.get()));
    childPrevProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(child_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CVedioUI::ChildProc)));
}

void CVedioUI::DestroyChildWindow() {
    if (child_ == nullptr) return;
    SetWindowLongPtrA(child_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(childPrevProc_));
    SetWindowLongPtrA(child_, GWLP_USERDATA, 0);
    DestroyWindow(child_);
    child_ = nullptr;
    childContext_.reset();
}

LRESULT CALLBACK CVedioUI::ChildProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CVedioUI* surface = FromChildWindow(hwnd);
    if (surface == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    return surface->HandleChildMessage(hwnd, message, wParam, lParam);
}

LRESULT CVedioUI::HandleChildMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The retry button acts before the press goes on to the touch handling like any press.
    if (message == WM_LBUTTONDOWN) {
        OnRetryPress(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
        // The retry may have stopped the video and ended this window's use; the child lives on.
    }
    if (host_ptr_) {
        LRESULT result = 0;
        if (host_ptr_->OnChildMessage(*this, hwnd, message, wParam, lParam, &result)) return result;
    }
    switch (message) {
        case WM_PAINT:
            PaintChild(hwnd);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case PLAYER_MSG_FIRST_FRAME:
            return 0;
        case PLAYER_MSG_RECV_ERROR:
            if (CMainLog* log = CMainLog::Get()) {
                log->Write("RECV_VEDIO_LEN_ERROR socket %d, lasterror %d", static_cast<int>(wParam),
                           static_cast<int>(lParam));
            }
            return 0;
        case PLAYER_MSG_PLAY_STATE:
            if (wParam == PLAYER_STATE_END) {
                InvalidateRect(hwnd, nullptr, FALSE);
                if (CMainLog* log = CMainLog::Get()) log->Write("PLAY_COMPLETED eof:%d", lParam == 1 ? 1 : 0);
            }
            return 0;
        case WM_NCDESTROY: {
            // Destroyed with its parent window: forget it, the control may live a little longer.
            LRESULT result = CallWindowProcA(childPrevProc_, hwnd, message, wParam, lParam);
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            child_ = nullptr;
            return result;
        }
        case kWindowTaskMessage:
            RunPostedTask(lParam);  // only tasks this process posted (the stream start's end)
            return 0;
        default:
            break;
    }
    if (IsDoubleClick(message)) return 0;
    return CallWindowProcA(childPrevProc_, hwnd, message, wParam, lParam);
}

void CVedioUI::PaintChild(HWND hwnd) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd, &paint);
    // While a stream is open the player draws here on its own.
    if (dc != nullptr && !IsPlayerOpen()) {
        RECT client{};
        GetClientRect(hwnd, &client);
        const int width = std::max(1L, client.right - client.left);
        const int height = std::max(1L, client.bottom - client.top);
        // Drawn off screen first, so the text and pictures do not flicker over the black.
        HDC memory = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
        FillRect(memory, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        if (!statusText_.empty()) {
            HFONT font = window_ != nullptr ? window_->GetFontHandle(1) : nullptr;
            HGDIOBJ oldFont = font != nullptr ? SelectObject(memory, font) : nullptr;
            ::SetBkMode(memory, TRANSPARENT);
            ::SetTextColor(memory, RGB(255, 255, 255));
            std::wstring text = code_page::AnsiToWide(statusText_);
            DrawTextW(memory, text.c_str(), static_cast<int>(text.size()), &client,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            if (oldFont != nullptr) SelectObject(memory, oldFont);
        }
        const int status = status_.load();
        if (status == ConnectFailed || status == IdleCut) {
            const int cx = width / 2, cy = height / 2;
            Gdiplus::Graphics graphics(memory);
            graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
            DrawPicture(graphics, kFailImage, cx + kFailLeft, cy + kFailTop, kFailWidth, kFailHeight);
            DrawPicture(graphics, kRetryImage, cx + kRetryLeft, cy + kRetryTop, kRetryWidth, kRetryHeight);
        }
        BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(memory);
    }
    EndPaint(hwnd, &paint);
}
