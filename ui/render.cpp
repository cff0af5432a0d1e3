/*
 * Implements CRender, which draws onto one back buffer that GDI and GDI+ share. Dc() and
 * Graphics() call Use(), which flushes whichever API drew last before the other one starts. Opaque
 * square fills go through GDI, while translucent or rounded shapes, lines and images go through
 * GDI+. Plain text is converted from ANSI and drawn with DrawTextW. Mark-up text is first split by
 * LayoutMarkup into lines of coloured pieces; DrawMarkup and MeasureMarkup both use that layout,
 * so measured and drawn sizes agree. ClipScope saves the clip of both APIs and restores it when
 * the scope ends.
 */
#include "ui/render.h"

#include "ui/gdiplus_include.h"

#include <memory>
#include <vector>

#include "ui/code_page.h"
#include "ui/image_cache.h"
#include "ui/markup.h"
#include "ui/text.h"

namespace ui {
namespace {

// Drops the alpha byte and reorders the channels into GDI's COLORREF; for example 0xFF336699
// becomes RGB(0x33, 0x66, 0x99). Callers must deal with transparency themselves.
COLORREF ToColorRef(Argb color) {
    return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// The arc diameter is clamped to the rectangle's width and height so the four arcs never cross.
// For example, radius 10 on a 12-px-high rectangle gives d = 12, and the short ends become half
// circles. The arcs run clockwise, starting at the top-left corner.
void AddRoundRect(Gdiplus::GraphicsPath* path, const Gdiplus::RectF& r, float radius) {
    float d = radius * 2;
    if (d > r.Width) d = r.Width;
    if (d > r.Height) d = r.Height;
    path->AddArc(r.X, r.Y, d, d, 180, 90);
    path->AddArc(r.X + r.Width - d, r.Y, d, d, 270, 90);
    path->AddArc(r.X + r.Width - d, r.Y + r.Height - d, d, d, 0, 90);
    path->AddArc(r.X, r.Y + r.Height - d, d, d, 90, 90);
    path->CloseFigure();
}

// One line of a mark-up text: pieces with their colours and the line's width and height.
struct Piece {
    std::wstring text;
    Argb color;
    // Pixel width of the text, measured with the line's font.
    int width;
};
struct Line {
    std::vector<Piece> pieces;
    // Sum of the widths of the line's pieces, used for horizontal alignment.
    int width = 0;
    // Taken from tmHeight of the font, so every line has the same height.
    int height = 0;
};

// The font is selected only while the text is measured, and the old object is restored before
// returning. Wrapping happens only with DT_WORDBREAK set, DT_SINGLELINE clear and maxWidth above
// zero. Breaks fall wherever the character count from GetTextExtentExPointW ends, not at word
// boundaries. The result always holds at least one line, even for empty text, and mark-up line
// breaks are ignored in single-line mode.
std::vector<Line> LayoutMarkup(HDC dc, const std::string& text, Argb color, HFONT font, int maxWidth,
                               UINT format) {
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    int lineHeight = metrics.tmHeight;
    bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && maxWidth > 0;
    std::vector<Line> lines(1);
    lines.back().height = lineHeight;
    for (const MarkupRun& run : ParseMarkup(text, color)) {
        if (run.lineBreak) {
            if (!(format & DT_SINGLELINE)) {
                lines.emplace_back();
                lines.back().height = lineHeight;
            }
            continue;
        }
        std::wstring wide = code_page::AnsiToWide(run.text);
        size_t start = 0;
        while (start < wide.size()) {
            // How many characters fit into the rest of the line.
            int room = wrap ? maxWidth - lines.back().width : INT_MAX;
            int fit = static_cast<int>(wide.size() - start);
            SIZE size{};
            if (wrap) {
                GetTextExtentExPointW(dc, wide.c_str() + start, fit, room, &fit, nullptr, &size);
                // When a partly filled line has no room, fit is 0: nothing is added and a new line
                // opens below. An empty line always takes one character, so the loop still
                // advances when maxWidth is narrower than a single glyph.
                if (fit == 0 && lines.back().width == 0) fit = 1;  // at least one character per line
            }
            if (fit > 0) {
                std::wstring part = wide.substr(start, static_cast<size_t>(fit));
                // The size returned by the extent call above covers the whole remaining text, so
                // the fitted part is measured again. Without wrapping, this is the only
                // measurement.
                GetTextExtentPoint32W(dc, part.c_str(), static_cast<int>(part.size()), &size);
                lines.back().pieces.push_back(Piece{part, run.color, static_cast<int>(size.cx)});
                lines.back().width += size.cx;
                start += static_cast<size_t>(fit);
            }
            // Characters left over mean the line is full. For example, with maxWidth 100 and
            // "abcdef" at 30 px per character, "abc" (90 px) stays and "def" starts a new line.
            if (start < wide.size()) {
                lines.emplace_back();
                lines.back().height = lineHeight;
            }
        }
    }
    SelectObject(dc, old);
    return lines;
}

}  // namespace

CRender::CRender(HDC dc, Gdiplus::Graphics* graphics) : dc_(dc), graphics_(graphics) {
    // A transparent background keeps GDI text from painting a box behind each string.
    SetBkMode(dc_, TRANSPARENT);
    graphics_->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    graphics_->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    graphics_->SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBilinear);
}

CRender::~CRender() {
    // Flushes whatever the last-used API still has pending, so the buffer is complete before the
    // caller copies it.
    Use(Mode::None);
}

void CRender::Use(Mode mode) {
    // Switching APIs first flushes the previous one: GDI+ with a synchronous flush, GDI by
    // emptying its batch. Without this, output from the two APIs could land on the buffer out of
    // order.
    if (mode == mode_) return;
    if (mode_ == Mode::Gdiplus) graphics_->Flush(Gdiplus::FlushIntentionSync);
    if (mode_ == Mode::Gdi) GdiFlush();
    mode_ = mode;
}

HDC CRender::Dc() {
    Use(Mode::Gdi);
    return dc_;
}

Gdiplus::Graphics& CRender::Graphics() {
    Use(Mode::Gdiplus);
    return *graphics_;
}

void CRender::FillRect(const RECT& rc, Argb color, int radius) {
    // A fully transparent colour or an empty rectangle draws nothing.
    if ((color >> 24) == 0 || rc.right <= rc.left || rc.bottom <= rc.top) return;
    if (radius <= 0 && (color >> 24) == 0xFF) {
        // Opaque rectangles through GDI: many times faster than GDI+ on large areas.
        HDC dc = Dc();
        // The brush is created and deleted on each call.
        HBRUSH brush = CreateSolidBrush(ToColorRef(color));
        ::FillRect(dc, &rc, brush);
        DeleteObject(brush);
        return;
    }
    Gdiplus::SolidBrush brush{Gdiplus::Color(color)};
    Gdiplus::Graphics& g = Graphics();
    if (radius <= 0) {
        // Square fills need no smoothing; without it the edges stay on whole pixels.
        Gdiplus::SmoothingMode smoothing = g.GetSmoothingMode();
        g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
        g.FillRectangle(&brush, static_cast<INT>(rc.left), static_cast<INT>(rc.top),
                        static_cast<INT>(rc.right - rc.left), static_cast<INT>(rc.bottom - rc.top));
        g.SetSmoothingMode(smoothing);
        return;
    }
    // Rounded fills keep antialiasing on, so the curved edges blend.
    Gdiplus::GraphicsPath path;
    AddRoundRect(
        &path,
        Gdiplus::RectF(static_cast<float>(rc.left), static_cast<float>(rc.top),
                       static_cast<float>(rc.right - rc.left), static_cast<float>(rc.bottom - rc.top)),
        static_cast<float>(radius));
    g.FillPath(&brush, &path);
}

void CRender::DrawBorder(const RECT& rc, int size, Argb color, int radius) {
    if (size <= 0 || (color >> 24) == 0) return;
    if (radius <= 0 && (color >> 24) == 0xFF) {
        // Four opaque bands.
        FillRect(RECT{rc.left, rc.top, rc.right, rc.top + size}, color);
        FillRect(RECT{rc.left, rc.bottom - size, rc.right, rc.bottom}, color);
        FillRect(RECT{rc.left, rc.top + size, rc.left + size, rc.bottom - size}, color);
        FillRect(RECT{rc.right - size, rc.top + size, rc.right, rc.bottom - size}, color);
        return;
    }
    Gdiplus::Pen pen{Gdiplus::Color(color), static_cast<float>(size)};
    // A GDI+ pen is centred on its path, so insetting by half the pen width keeps the whole stroke
    // inside rc. For example, size 2 on 0..100 strokes a rectangle from 1 with width 98, which
    // covers 0..100.
    float inset = size / 2.0f;
    Gdiplus::RectF r(rc.left + inset, rc.top + inset, rc.right - rc.left - size, rc.bottom - rc.top - size);
    Gdiplus::Graphics& g = Graphics();
    if (radius <= 0) {
        Gdiplus::SmoothingMode smoothing = g.GetSmoothingMode();
        g.SetSmoothingMode(Gdiplus::SmoothingModeNone);
        g.DrawRectangle(&pen, r);
        g.SetSmoothingMode(smoothing);
        return;
    }
    Gdiplus::GraphicsPath path;
    AddRoundRect(&path, r, static_cast<float>(radius));
    g.DrawPath(&pen, &path);
}

void CRender::DrawLine(int x1, int y1, int x2, int y2, int size, Argb color) {
    Gdiplus::Pen pen{Gdiplus::Color(color), static_cast<float>(size)};
    Graphics().DrawLine(&pen, x1, y1, x2, y2);
}

bool CRender::DrawImage(const RECT& rc, const ImageDesc& desc) {
    // False only when no file is named or the image cannot be loaded. Rectangles that come out
    // empty return true, because the image exists but there is nothing to draw.
    if (desc.file.empty()) return false;
    std::shared_ptr<Gdiplus::Bitmap> image = GetImage(desc.file);
    if (!image) return false;
    int imageWidth = static_cast<int>(image->GetWidth());
    int imageHeight = static_cast<int>(image->GetHeight());
    // The source rectangle is clamped to the image only on its right and bottom.
    RECT src = desc.hasSource ? desc.source : RECT{0, 0, imageWidth, imageHeight};
    if (src.right > imageWidth) src.right = imageWidth;
    if (src.bottom > imageHeight) src.bottom = imageHeight;
    RECT dst = rc;
    if (desc.hasDest) {
        // Dest offsets are relative to rc and are cut off at rc's right and bottom.
        dst = RECT{rc.left + desc.dest.left, rc.top + desc.dest.top, rc.left + desc.dest.right,
                   rc.top + desc.dest.bottom};
        if (dst.right > rc.right) dst.right = rc.right;
        if (dst.bottom > rc.bottom) dst.bottom = rc.bottom;
    }
    if (dst.right <= dst.left || dst.bottom <= dst.top || src.right <= src.left || src.bottom <= src.top) {
        return true;
    }
    Gdiplus::Graphics& g = Graphics();
    Gdiplus::ImageAttributes attributes;
    Gdiplus::ImageAttributes* attrs = nullptr;
    // Fade scales only the alpha channel; fade 128 multiplies alpha by about 0.5.
    if (desc.fade < 255) {
        Gdiplus::ColorMatrix matrix = {{{1, 0, 0, 0, 0},
                                        {0, 1, 0, 0, 0},
                                        {0, 0, 1, 0, 0},
                                        {0, 0, 0, desc.fade / 255.0f, 0},
                                        {0, 0, 0, 0, 1}}};
        attributes.SetColorMatrix(&matrix);
        attrs = &attributes;
    }
    // Tile edges clamp so that stretched parts do not bleed in colour from the opposite side.
    attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    attrs = &attributes;
    auto blit = [&](int dl, int dt, int dr, int db, int sl, int st, int sr, int sb) {
        if (dr <= dl || db <= dt || sr <= sl || sb <= st) return;
        g.DrawImage(image.get(), Gdiplus::Rect(dl, dt, dr - dl, db - dt), sl, st, sr - sl, sb - st,
                    Gdiplus::UnitPixel, attrs);
    };
    const RECT& c = desc.corner;
    // With no corners set, the source is stretched once over the whole destination.
    if (c.left == 0 && c.top == 0 && c.right == 0 && c.bottom == 0) {
        blit(dst.left, dst.top, dst.right, dst.bottom, src.left, src.top, src.right, src.bottom);
        return true;
    }
    // Nine parts: corners unscaled, edges stretched along one axis, the middle along both.
    int xs[4] = {dst.left, dst.left + c.left, dst.right - c.right, dst.right};
    int ys[4] = {dst.top, dst.top + c.top, dst.bottom - c.bottom, dst.bottom};
    int sx[4] = {src.left, src.left + c.left, src.right - c.right, src.right};
    int sy[4] = {src.top, src.top + c.top, src.bottom - c.bottom, src.bottom};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            blit(xs[col], ys[row], xs[col + 1], ys[row + 1], sx[col], sy[row], sx[col + 1], sy[row + 1]);
        }
    }
    return true;
}

void CRender::DrawText(const RECT& rc, const std::string& text, Argb color, HFONT font, UINT format) {
    if (text.empty()) return;
    // DT_NOPREFIX is always added below, so '&' shows literally instead of marking an accelerator.
    std::wstring wide = code_page::AnsiToWide(text);
    HDC dc = Dc();
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, ToColorRef(color));
    RECT r = rc;
    if ((format & DT_VCENTER || format & DT_BOTTOM) && !(format & DT_SINGLELINE)) {
        // DrawText centres only single lines; measure the block and place it.
        RECT measure = rc;
        DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &measure,
                  (format & ~(DT_VCENTER | DT_BOTTOM)) | DT_CALCRECT);
        int height = measure.bottom - measure.top;
        if (format & DT_VCENTER)
            r.top = rc.top + (rc.bottom - rc.top - height) / 2;
        else
            r.top = rc.bottom - height;
        // The top is clamped to rc.top, so a block taller than rc starts at the top of rc rather
        // than above it.
        if (r.top < rc.top) r.top = rc.top;
        format &= ~(DT_VCENTER | DT_BOTTOM);
    }
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, format | DT_NOPREFIX);
    SelectObject(dc, old);
}

void CRender::DrawMarkup(const RECT& rc, const std::string& text, Argb color, HFONT font, UINT format) {
    if (text.empty()) return;
    HDC dc = Dc();
    // Vertical placement uses the total height of all lines and is clamped to rc.top. Each line is
    // aligned on its own by DT_CENTER or DT_RIGHT. Pieces are drawn left to right with ETO_CLIPPED
    // to rc.
    std::vector<Line> lines = LayoutMarkup(dc, text, color, font, rc.right - rc.left, format);
    int total = 0;
    for (const Line& line : lines) total += line.height;
    int y = rc.top;
    if (format & DT_VCENTER)
        y = rc.top + (rc.bottom - rc.top - total) / 2;
    else if (format & DT_BOTTOM)
        y = rc.bottom - total;
    if (y < rc.top) y = rc.top;
    HGDIOBJ old = SelectObject(dc, font);
    for (const Line& line : lines) {
        int x = rc.left;
        if (format & DT_CENTER)
            x = rc.left + (rc.right - rc.left - line.width) / 2;
        else if (format & DT_RIGHT)
            x = rc.right - line.width;
        for (const Piece& piece : line.pieces) {
            SetTextColor(dc, ToColorRef(piece.color));
            ExtTextOutW(dc, x, y, ETO_CLIPPED, &rc, piece.text.c_str(), static_cast<UINT>(piece.text.size()),
                        nullptr);
            x += piece.width;
        }
        y += line.height;
        // Once y reaches the bottom of rc, the remaining lines are not drawn.
        if (y >= rc.bottom) break;
    }
    SelectObject(dc, old);
}

CRender::ClipScope::ClipScope(CRender& render, const RECT& rc) : render_(render) {
    // Both the GDI DC state and the GDI+ graphics state are saved before intersecting, so nested
    // scopes narrow the clip and each one restores what it found.
    savedDc_ = SaveDC(render_.dc_);
    IntersectClipRect(render_.dc_, rc.left, rc.top, rc.right, rc.bottom);
    savedGraphics_ = render_.graphics_->Save();
    render_.graphics_->IntersectClip(Gdiplus::Rect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top));
}

CRender::ClipScope::~ClipScope() {
    // Pending output is flushed while the scope's clip still holds; then both states are restored
    // in reverse order of saving.
    render_.Use(Mode::None);
    render_.graphics_->Restore(savedGraphics_);
    RestoreDC(render_.dc_, savedDc_);
}

SIZE MeasureText(HDC dc, const std::string& text, HFONT font, int maxWidth, UINT format) {
    // Empty text is measured as a space, so the height is one line; the width is set to 0
    // afterwards.
    std::wstring wide = code_page::AnsiToWide(text.empty() ? std::string(" ") : text);
    HGDIOBJ old = SelectObject(dc, font);
    // maxWidth 0 means a 100000-px limit. Alignment flags are stripped because they do not change
    // the size.
    RECT r{0, 0, maxWidth > 0 ? maxWidth : 100000, 100000};
    DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r,
              (format & ~(DT_VCENTER | DT_BOTTOM | DT_CENTER | DT_RIGHT)) | DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, old);
    SIZE size{r.right - r.left, r.bottom - r.top};
    if (text.empty()) size.cx = 0;
    return size;
}

SIZE MeasureMarkup(HDC dc, const std::string& text, HFONT font, int maxWidth, UINT format) {
    // The colour passed is 0 because colours do not affect size. The width is that of the widest
    // line, and the height is the sum of the line heights. Empty text still yields one line: width
    // 0, height one line.
    std::vector<Line> lines = LayoutMarkup(dc, text, 0, font, maxWidth, format);
    SIZE size{0, 0};
    for (const Line& line : lines) {
        if (line.width > size.cx) size.cx = line.width;
        size.cy += line.height;
    }
    return size;
}

}  // namespace ui
