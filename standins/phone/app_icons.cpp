/*
 * Draws the home screen's icons with GDI+. Each icon is a rounded square with a vertical
 * two-colour gradient over a faint shadow, topped by a white glyph. DrawAppIcon builds the tile
 * with AddRoundRect and then calls DrawGlyph, which sizes every shape as a fraction of the tile so
 * icons scale to any square. GridApps and DockApps expose the two fixed tables with their lengths.
 * The calendar glyph is the only one that uses the day argument.
 */
#include "app_icons.h"

#include <cmath>

using namespace Gdiplus;

namespace phone {

namespace {

// Twelve entries in display order; top and bottom are the ARGB gradient colours of each tile.
const AppIcon kGrid[] = {
    {AppGlyph::Camera, 0xFF5B6B7F, 0xFF2E3A48, L"相机"},
    {AppGlyph::Gallery, 0xFFFFB74D, 0xFFF57C00, L"相册"},
    {AppGlyph::Settings, 0xFF90A4AE, 0xFF546E7A, L"设置"},
    {AppGlyph::Clock, 0xFF37474F, 0xFF1C262B, L"时钟"},
    {AppGlyph::Calendar, 0xFFFFFFFF, 0xFFE8E8E8, L"日历"},
    {AppGlyph::Music, 0xFFFF5C8A, 0xFFD81B60, L"音乐"},
    {AppGlyph::Maps, 0xFF66BB6A, 0xFF2E7D32, L"地图"},
    {AppGlyph::Weather, 0xFF4FC3F7, 0xFF0288D1, L"天气"},
    {AppGlyph::Mail, 0xFF5C9DFF, 0xFF1E5FD8, L"邮件"},
    {AppGlyph::Browser, 0xFF26C6DA, 0xFF00838F, L"浏览器"},
    {AppGlyph::Messages, 0xFF9CCC65, 0xFF558B2F, L"短信"},
    {AppGlyph::Phone, 0xFF4CD964, 0xFF1FA33B, L"电话"},
};

// The dock repeats four of the grid's apps with the same colours and labels.
const AppIcon kDock[] = {
    {AppGlyph::Phone, 0xFF4CD964, 0xFF1FA33B, L"电话"},
    {AppGlyph::Messages, 0xFF9CCC65, 0xFF558B2F, L"短信"},
    {AppGlyph::Browser, 0xFF26C6DA, 0xFF00838F, L"浏览器"},
    {AppGlyph::Camera, 0xFF5B6B7F, 0xFF2E3A48, L"相机"},
};

// (x, y) is the tile's top-left corner and s its side in pixels. Glyphs that need another width or
// colour make their own pens and brushes.
void DrawGlyph(Graphics& g, AppGlyph glyph, float x, float y, float s, int day) {
    // Glyph coordinates are fractions of the tile: (x + fx * s, y + fy * s).
    auto X = [&](float f) { return x + f * s; };
    auto Y = [&](float f) { return y + f * s; };
    SolidBrush white(Color(255, 255, 255, 255));
    Pen pen(Color(255, 255, 255, 255), s * 0.07f);
    pen.SetStartCap(LineCapRound);
    pen.SetEndCap(LineCapRound);
    pen.SetLineJoin(LineJoinRound);
    switch (glyph) {
        case AppGlyph::Phone: {
            Pen thick(Color(255, 255, 255, 255), s * 0.14f);
            thick.SetStartCap(LineCapRound);
            thick.SetEndCap(LineCapRound);
            // A thick, round-capped arc of 160 degrees, starting at 100 degrees, forms the
            // handset. GDI+ angles run clockwise from the x axis.
            g.DrawArc(&thick, X(0.28f), Y(0.22f), s * 0.5f, s * 0.5f, 100.0f, 160.0f);
            break;
        }
        case AppGlyph::Messages: {
            GraphicsPath bubble;
            // The triangle drawn below overlaps the bubble's lower edge, so the two shapes join
            // into one tail.
            AddRoundRect(bubble, X(0.2f), Y(0.24f), s * 0.6f, s * 0.42f, s * 0.12f);
            g.FillPath(&white, &bubble);
            PointF tail[] = {PointF(X(0.32f), Y(0.6f)), PointF(X(0.28f), Y(0.78f)),
                             PointF(X(0.5f), Y(0.62f))};
            g.FillPolygon(&white, tail, 3);
            break;
        }
        case AppGlyph::Camera: {
            GraphicsPath body;
            AddRoundRect(body, X(0.18f), Y(0.32f), s * 0.64f, s * 0.44f, s * 0.08f);
            g.FillPath(&white, &body);
            g.FillRectangle(&white, X(0.38f), Y(0.25f), s * 0.24f, s * 0.1f);
            SolidBrush lens(Color(255, 46, 58, 72));
            // Both lens discs share the centre (0.5 s, 0.54 s): 0.36 + 0.14 for the outer disc and
            // 0.42 + 0.08 for the inner one.
            g.FillEllipse(&lens, X(0.36f), Y(0.4f), s * 0.28f, s * 0.28f);
            SolidBrush glass(Color(255, 120, 170, 220));
            g.FillEllipse(&glass, X(0.42f), Y(0.46f), s * 0.16f, s * 0.16f);
            break;
        }
        case AppGlyph::Gallery: {
            g.FillEllipse(&white, X(0.58f), Y(0.22f), s * 0.16f, s * 0.16f);
            PointF hills[] = {PointF(X(0.16f), Y(0.76f)), PointF(X(0.4f), Y(0.38f)),
                              PointF(X(0.56f), Y(0.62f)), PointF(X(0.66f), Y(0.5f)),
                              PointF(X(0.84f), Y(0.76f))};
            g.FillPolygon(&white, hills, 5);
            break;
        }
        case AppGlyph::Settings: {
            const float cx = X(0.5f), cy = Y(0.5f);
            // Eight teeth sit 45 degrees apart and run from 0.22 s to 0.33 s from the centre. The
            // disc of radius 0.25 s drawn afterwards hides their inner ends, so only 0.08 s of
            // each tooth shows.
            for (int i = 0; i < 8; ++i) {
                float a = i * 3.14159265f / 4;
                Pen tooth(Color(255, 255, 255, 255), s * 0.12f);
                g.DrawLine(&tooth, cx + std::cos(a) * s * 0.22f, cy + std::sin(a) * s * 0.22f,
                           cx + std::cos(a) * s * 0.33f, cy + std::sin(a) * s * 0.33f);
            }
            g.FillEllipse(&white, cx - s * 0.25f, cy - s * 0.25f, s * 0.5f, s * 0.5f);
            SolidBrush hole(Color(255, 84, 110, 122));
            g.FillEllipse(&hole, cx - s * 0.1f, cy - s * 0.1f, s * 0.2f, s * 0.2f);
            break;
        }
        case AppGlyph::Clock: {
            g.FillEllipse(&white, X(0.18f), Y(0.18f), s * 0.64f, s * 0.64f);
            Pen hand(Color(255, 28, 38, 43), s * 0.05f);
            hand.SetEndCap(LineCapRound);
            g.DrawLine(&hand, X(0.5f), Y(0.5f), X(0.5f), Y(0.28f));
            // Both hands start at the centre, and the red dot is centred there too (0.47 s + 0.03
            // s = 0.5 s).
            g.DrawLine(&hand, X(0.5f), Y(0.5f), X(0.66f), Y(0.58f));
            SolidBrush red(Color(255, 229, 57, 53));
            g.FillEllipse(&red, X(0.47f), Y(0.47f), s * 0.06f, s * 0.06f);
            break;
        }
        case AppGlyph::Calendar: {
            SolidBrush red(Color(255, 229, 57, 53));
            FontFamily family(L"Segoe UI");
            Font small(&family, s * 0.13f, FontStyleBold, UnitPixel);
            Font big(&family, s * 0.36f, FontStyleBold, UnitPixel);
            StringFormat centre;
            centre.SetAlignment(StringAlignmentCenter);
            centre.SetLineAlignment(StringAlignmentCenter);
            // Both texts span the full tile width and are centred in their bands, so a one-digit
            // or two-digit day stays centred.
            g.DrawString(L"DAY", -1, &small, RectF(x, Y(0.1f), s, s * 0.2f), &centre, &red);
            wchar_t number[8];
            swprintf(number, 8, L"%d", day);
            SolidBrush dark(Color(255, 40, 40, 40));
            g.DrawString(number, -1, &big, RectF(x, Y(0.3f), s, s * 0.55f), &centre, &dark);
            break;
        }
        case AppGlyph::Music: {
            // Two note heads, each with a stem near its right edge, joined by a thick beam near
            // the top of the stems.
            g.FillEllipse(&white, X(0.26f), Y(0.6f), s * 0.2f, s * 0.16f);
            g.FillEllipse(&white, X(0.54f), Y(0.54f), s * 0.2f, s * 0.16f);
            Pen stem(Color(255, 255, 255, 255), s * 0.06f);
            g.DrawLine(&stem, X(0.44f), Y(0.68f), X(0.44f), Y(0.26f));
            g.DrawLine(&stem, X(0.72f), Y(0.62f), X(0.72f), Y(0.2f));
            Pen beam(Color(255, 255, 255, 255), s * 0.1f);
            g.DrawLine(&beam, X(0.44f), Y(0.28f), X(0.72f), Y(0.22f));
            break;
        }
        case AppGlyph::Maps: {
            g.FillEllipse(&white, X(0.3f), Y(0.18f), s * 0.4f, s * 0.4f);
            PointF tip[] = {PointF(X(0.33f), Y(0.46f)), PointF(X(0.5f), Y(0.82f)),
                            PointF(X(0.67f), Y(0.46f))};
            // The triangle's upper corners lie inside the disc, so together they form one pin. The
            // small green disc drawn last marks its centre.
            g.FillPolygon(&white, tip, 3);
            SolidBrush green(Color(255, 46, 125, 50));
            g.FillEllipse(&green, X(0.42f), Y(0.3f), s * 0.16f, s * 0.16f);
            break;
        }
        case AppGlyph::Browser: {
            Pen line(Color(255, 255, 255, 255), s * 0.045f);
            g.DrawEllipse(&line, X(0.2f), Y(0.2f), s * 0.6f, s * 0.6f);
            // A narrower ellipse of the same height gives the meridian, and three horizontal lines
            // give the latitudes.
            g.DrawEllipse(&line, X(0.38f), Y(0.2f), s * 0.24f, s * 0.6f);
            g.DrawLine(&line, X(0.2f), Y(0.5f), X(0.8f), Y(0.5f));
            g.DrawLine(&line, X(0.25f), Y(0.35f), X(0.75f), Y(0.35f));
            g.DrawLine(&line, X(0.25f), Y(0.65f), X(0.75f), Y(0.65f));
            break;
        }
        case AppGlyph::Mail: {
            g.FillRectangle(&white, X(0.18f), Y(0.3f), s * 0.64f, s * 0.42f);
            Pen fold(Color(255, 30, 95, 216), s * 0.05f);
            fold.SetLineJoin(LineJoinRound);
            PointF v[] = {PointF(X(0.2f), Y(0.33f)), PointF(X(0.5f), Y(0.55f)), PointF(X(0.8f), Y(0.33f))};
            g.DrawLines(&fold, v, 3);
            break;
        }
        case AppGlyph::Weather: {
            SolidBrush sun(Color(255, 255, 213, 79));
            // The sun is drawn first, so the cloud covers its lower right part. The cloud is two
            // overlapping discs with a rectangle filling the gap under them.
            g.FillEllipse(&sun, X(0.2f), Y(0.18f), s * 0.36f, s * 0.36f);
            g.FillEllipse(&white, X(0.3f), Y(0.46f), s * 0.3f, s * 0.26f);
            g.FillEllipse(&white, X(0.46f), Y(0.38f), s * 0.32f, s * 0.32f);
            g.FillRectangle(&white, X(0.38f), Y(0.56f), s * 0.34f, s * 0.16f);
            break;
        }
    }
    (void)pen;
}

}  // namespace

const AppIcon* GridApps(int* count) {
    *count = static_cast<int>(sizeof(kGrid) / sizeof(kGrid[0]));
    return kGrid;
}

const AppIcon* DockApps(int* count) {
    *count = static_cast<int>(sizeof(kDock) / sizeof(kDock[0]));
    return kDock;
}

void AddRoundRect(GraphicsPath& path, float x, float y, float w, float h, float r) {
    // Each corner is a quarter arc in a box of side 2r, added clockwise from the top-left arc (180
    // to 270 degrees). The path joins consecutive arcs with straight edges, and CloseFigure adds
    // the last edge. For instance, with w = 100, h = 60 and r = 10 at the origin, the top-right
    // box starts at (80, 0). The shape stays a rounded rectangle only while 2r fits within w and
    // h.
    const float d = r * 2;
    path.AddArc(x, y, d, d, 180, 90);
    path.AddArc(x + w - d, y, d, d, 270, 90);
    path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
    path.AddArc(x, y + h - d, d, d, 90, 90);
    path.CloseFigure();
}

void DrawAppIcon(Graphics& g, const AppIcon& icon, float x, float y, float size, int day) {
    GraphicsPath tile;
    AddRoundRect(tile, x, y, size, size, size * 0.24f);
    // A soft shadow under the tile.
    GraphicsPath shadow;
    // The shadow is the same tile shifted down by 4% of size and drawn first at low alpha, so only
    // a thin strip shows below the tile. At size 64 that strip is 2.56 pixels.
    AddRoundRect(shadow, x, y + size * 0.04f, size, size, size * 0.24f);
    SolidBrush shadowBrush(Color(60, 0, 0, 0));
    g.FillPath(&shadowBrush, &shadow);
    // The gradient runs vertically, from the top colour at y to the bottom colour at y + size.
    LinearGradientBrush fill(PointF(x, y), PointF(x, y + size), Color(icon.top), Color(icon.bottom));
    g.FillPath(&fill, &tile);
    DrawGlyph(g, icon.glyph, x, y, size, day);
}

}  // namespace phone
