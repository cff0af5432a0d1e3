// Painting of a toolkit window: the tree is drawn into a back buffer, then copied to the screen.
#include "ui/gdiplus_include.h"

#include "ui/render.h"
#include "ui/skin_window.h"

namespace ui {

// Keeps a 32-bit top-down DIB of at least cx by cy. The buffer only grows: a smaller client reuses
// the larger one. If the bitmap cannot be created, no buffer is left and the call returns false.
bool CSkinWindow::EnsureBuffer(int cx, int cy) {
    if (cx <= 0 || cy <= 0) return false;
    if (bufferDc_ && bufferSize_.cx >= cx && bufferSize_.cy >= cy) return true;
    ReleaseBuffer();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = cx;
    info.bmiHeader.biHeight = -cy;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bufferDc_ = CreateCompatibleDC(nullptr);
    bufferBitmap_ = CreateDIBSection(bufferDc_, &info, DIB_RGB_COLORS, &bufferBits_, nullptr, 0);
    if (!bufferBitmap_) {
        DeleteDC(bufferDc_);
        bufferDc_ = nullptr;
        return false;
    }
    bufferOld_ = SelectObject(bufferDc_, bufferBitmap_);
    bufferSize_ = SIZE{cx, cy};
    // GDI+ draws straight into the DIB's memory; GDI text goes through the memory DC.
    surface_ = std::make_unique<Gdiplus::Bitmap>(cx, cy, cx * 4, PixelFormat32bppRGB,
                                                 static_cast<BYTE*>(bufferBits_));
    // The Graphics object draws into surface_, which shares its pixels with the DIB selected into
    // bufferDc_.
    graphics_ = std::make_unique<Gdiplus::Graphics>(surface_.get());
    return true;
}

void CSkinWindow::ReleaseBuffer() {
    graphics_.reset();
    surface_.reset();
    if (!bufferDc_) return;
    SelectObject(bufferDc_, bufferOld_);
    DeleteObject(bufferBitmap_);
    DeleteDC(bufferDc_);
    bufferDc_ = nullptr;
    bufferBitmap_ = nullptr;
    bufferBits_ = nullptr;
    bufferSize_ = SIZE{0, 0};
}

// Repaints only rc of the back buffer: clipped to rc, filled with opaque white, then painted by
// the root control.
void CSkinWindow::PaintBuffer(const RECT& rc) {
    CRender render(bufferDc_, graphics_.get());
    CRender::ClipScope clip(render, rc);
    render.FillRect(rc, 0xFFFFFFFF);
    if (root_) root_->DoPaint(render, rc);
}

void CSkinWindow::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT client;
    GetClientRect(hwnd_, &client);
    // Pending layout runs before painting, so controls are drawn at their current positions.
    if (needLayout_) LayoutNow();
    RECT rc;
    // Only the invalid part inside the client area is painted and copied. For a client of 800x600
    // and rcPaint (700,500)-(900,700), that part is (700,500)-(800,600).
    if (IntersectRect(&rc, &ps.rcPaint, &client) && EnsureBuffer(client.right, client.bottom)) {
        PaintBuffer(rc);
        BitBlt(dc, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, bufferDc_, rc.left, rc.top,
               SRCCOPY);
    }
    EndPaint(hwnd_, &ps);
}

// Paints the whole client area into the buffer outside a WM_PAINT cycle and copies it to dc at its
// origin.
void CSkinWindow::PaintTo(HDC dc) {
    if (!hwnd_) return;
    RECT client;
    GetClientRect(hwnd_, &client);
    if (needLayout_) LayoutNow();
    if (!EnsureBuffer(client.right, client.bottom)) return;
    PaintBuffer(client);
    BitBlt(dc, 0, 0, client.right, client.bottom, bufferDc_, 0, 0, SRCCOPY);
}

}  // namespace ui
