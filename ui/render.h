// Drawing of one paint pass onto a 32-bit back buffer: fills, borders and images with GDI+,
// text with GDI (sharp, with the system's font fallback for Chinese). The two APIs share the
// buffer; the render flushes one before the other draws.
#pragma once

#include <windows.h>

#include <string>

#include "ui/image_desc.h"

namespace Gdiplus {
class Graphics;
}

namespace ui {

using Argb = unsigned long;  // 0xAARRGGBB

class CRender {
public:
    // dc: a memory DC with the back buffer selected; graphics: GDI+ on the same buffer. Borrowed.
    CRender(HDC dc, Gdiplus::Graphics* graphics);
    ~CRender();
    CRender(const CRender&) = delete;
    CRender& operator=(const CRender&) = delete;

    HDC Dc();                       // for GDI calls: GDI+ output is flushed first
    Gdiplus::Graphics& Graphics();  // for GDI+ calls: GDI output is flushed first

    void FillRect(const RECT& rc, Argb color, int radius = 0);
    void DrawBorder(const RECT& rc, int size, Argb color, int radius = 0);
    void DrawLine(int x1, int y1, int x2, int y2, int size, Argb color);
    // Draws an image described by `desc` into the control rectangle `rc` (dest is relative to it).
    // False when the image is missing.
    bool DrawImage(const RECT& rc, const ImageDesc& desc);
    // Plain text with DrawText flags (DT_LEFT, DT_CENTER, DT_VCENTER, DT_WORDBREAK, ...).
    void DrawText(const RECT& rc, const std::string& text, Argb color, HFONT font, UINT format);
    // Mark-up text ("<c #RRGGBB>", "<n>"); format takes the alignment and DT_WORDBREAK/DT_SINGLELINE.
    void DrawMarkup(const RECT& rc, const std::string& text, Argb color, HFONT font, UINT format);

    // Clip to a rectangle until the scope ends (nested scopes intersect).
    class ClipScope {
    public:
        ClipScope(CRender& render, const RECT& rc);
        ~ClipScope();
        ClipScope(const ClipScope&) = delete;
        ClipScope& operator=(const ClipScope&) = delete;

    private:
        CRender& render_;
        int savedDc_;
        unsigned int savedGraphics_;
    };

private:
    enum class Mode { None, Gdi, Gdiplus };
    void Use(Mode mode);

    HDC dc_;                       // borrowed
    Gdiplus::Graphics* graphics_;  // borrowed
    Mode mode_ = Mode::None;
};

// Size of a text as DrawText would lay it out in `maxWidth` (0: no limit) with `format`.
SIZE MeasureText(HDC dc, const std::string& text, HFONT font, int maxWidth, UINT format);
// Size of a mark-up text laid out like DrawMarkup.
SIZE MeasureMarkup(HDC dc, const std::string& text, HFONT font, int maxWidth, UINT format);

}  // namespace ui
