/*
 * Paints a simulated phone screen with GDI+ from a PhoneSnapshot: either a home screen or the page
 * of an opened app. The home screen has wallpaper, clock, search bar, app grid, notes card and
 * dock. On both, the navigation bar, notice, running-script band and touch trails are drawn on
 * top. MakeLayout derives every rectangle from the screen size, and both painting and AppAt's hit
 * testing use it, so taps land on icons where they are drawn. RenderFrame draws into a
 * landscape-shaped bitmap, turning portrait screens a quarter turn; RenderScreen scales the same
 * painting to any size.
 */
#include "screen_painter.h"

#include <string>

#include "app_icons.h"
#include "text_runs.h"

using namespace Gdiplus;

namespace phone {

namespace {

// The first call measures the UTF-16 length, and the second converts into a string of that size.
std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
    return out;
}

// Positions of the parts of the screen, in screen pixels.
struct Layout {
    float w, h, u;  // size and unit (short side / 720)
    bool landscape;
    // In landscape, dock stays an empty rectangle, which DrawDock and AppAt read as no dock.
    RectF clock, date, search, grid, notes, dock, nav;
    int columns, rows;
};

// Every size is a multiple of u, the short side divided by 720. A 1080-pixel-wide portrait screen
// gives u = 1.5, so the navigation bar is 108 pixels high at the bottom. Portrait stacks the parts
// around a 4 x 3 grid; landscape puts clock and notes at the left and a 6 x 2 grid at the right.
Layout MakeLayout(const PhoneSnapshot& s) {
    Layout l;
    l.w = static_cast<float>(s.screenWidth());
    l.h = static_cast<float>(s.screenHeight());
    l.landscape = s.landscape();
    l.u = (l.landscape ? l.h : l.w) / 720.0f;
    const float u = l.u;
    l.nav = RectF(0, l.h - 72 * u, l.w, 72 * u);
    if (!l.landscape) {
        l.clock = RectF(0, 80 * u, l.w, 130 * u);
        l.date = RectF(0, 210 * u, l.w, 40 * u);
        l.search = RectF(40 * u, 280 * u, l.w - 80 * u, 72 * u);
        l.grid = RectF(24 * u, 400 * u, l.w - 48 * u, 3 * 170 * u);
        l.columns = 4;
        l.rows = 3;
        l.notes = RectF(40 * u, 930 * u, l.w - 80 * u, 100 * u);
        l.dock = RectF(32 * u, l.nav.Y - 150 * u, l.w - 64 * u, 136 * u);
    } else {
        l.clock = RectF(40 * u, 50 * u, 420 * u, 140 * u);
        l.date = RectF(44 * u, 186 * u, 420 * u, 40 * u);
        l.search = RectF(520 * u, 100 * u, l.w - 560 * u, 72 * u);
        l.grid = RectF(440 * u, 200 * u, l.w - 480 * u, 2 * 170 * u);
        l.columns = 6;
        l.rows = 2;
        l.notes = RectF(40 * u, 250 * u, 360 * u, 110 * u);
        l.dock = RectF(0, 0, 0, 0);
    }
    return l;
}

// Icons are centred across their cell and sit 8u below its top, leaving room for the label below.
// With w = 720 in portrait (u = 1), cells are 168 x 170, and icon 5 (column 1, row 1) lands at
// (222, 578).
RectF GridIconRect(const Layout& l, int i) {
    const float cellW = l.grid.Width / l.columns;
    const float cellH = l.grid.Height / l.rows;
    const float icon = 108 * l.u;
    return RectF(l.grid.X + (i % l.columns) * cellW + (cellW - icon) / 2,
                 l.grid.Y + (i / l.columns) * cellH + 8 * l.u, icon, icon);
}

// These positions must match the loop in DrawDock, which computes the same placement itself.
RectF DockIconRect(const Layout& l, int i, int count) {
    const float icon = 100 * l.u;
    const float cell = l.dock.Width / count;
    return RectF(l.dock.X + i * cell + (cell - icon) / 2, l.dock.Y + (l.dock.Height - icon) / 2, icon, icon);
}

void DrawWallpaper(Graphics& g, const Layout& l) {
    LinearGradientBrush sky(PointF(0, 0), PointF(l.w * 0.3f, l.h), Color(255, 38, 32, 96),
                            Color(255, 16, 118, 138));
    g.FillRectangle(&sky, 0.0f, 0.0f, l.w, l.h);
    SolidBrush glow1(Color(70, 255, 120, 180));
    g.FillEllipse(&glow1, l.w * 0.55f, -l.h * 0.08f, l.w * 0.7f, l.w * 0.7f);
    SolidBrush glow2(Color(50, 120, 255, 210));
    g.FillEllipse(&glow2, -l.w * 0.3f, l.h * 0.55f, l.w * 0.8f, l.w * 0.8f);
}

// The time sits at the left. Signal bars, Wi-Fi arcs and battery start 190u before the right edge.
// The battery fill covers 0.87 of its inner width to match the "87%" beside it.
void DrawStatusBar(Graphics& g, const Layout& l, const SYSTEMTIME& now) {
    const float u = l.u;
    SolidBrush white(Color(255, 255, 255, 255));
    wchar_t time[16];
    swprintf(time, 16, L"%02d:%02d", now.wHour, now.wMinute);
    DrawTextLine(g, time, RectF(28 * u, 4 * u, 200 * u, 40 * u), 22 * u, true, white);
    // Signal bars, Wi-Fi fan and battery at the right.
    float x = l.w - 190 * u;
    for (int i = 0; i < 4; ++i) {
        float bh = (8 + i * 5) * u;
        g.FillRectangle(&white, x + i * 8 * u, 32 * u - bh, 5 * u, bh);
    }
    x += 44 * u;
    Pen fan(Color(255, 255, 255, 255), 3 * u);
    for (int i = 0; i < 3; ++i) {
        float r = (6 + i * 6) * u;
        g.DrawArc(&fan, x + 12 * u - r, 33 * u - r, 2 * r, 2 * r, 225, 90);
    }
    x += 40 * u;
    Pen outline(Color(255, 255, 255, 255), 2 * u);
    g.DrawRectangle(&outline, x, 14 * u, 40 * u, 20 * u);
    g.FillRectangle(&white, x + 40 * u, 19 * u, 3 * u, 10 * u);
    g.FillRectangle(&white, x + 3 * u, 17 * u, 34 * u * 0.87f, 14 * u);
    DrawTextLine(g, L"87%", RectF(x + 48 * u, 4 * u, 60 * u, 40 * u), 17 * u, false, white);
}

void DrawClockWidget(Graphics& g, const Layout& l, const SYSTEMTIME& now) {
    SolidBrush white(Color(255, 255, 255, 255));
    const TextAlign align = l.landscape ? TextAlign::Left : TextAlign::Centre;
    wchar_t time[16];
    swprintf(time, 16, L"%02d:%02d", now.wHour, now.wMinute);
    DrawTextLine(g, time, l.clock, 104 * l.u, false, white, align);
    // wDayOfWeek counts from 0 = Sunday, the first entry here, and % 7 keeps the index inside the
    // array.
    static const wchar_t* const days[] = {L"日", L"一", L"二", L"三", L"四", L"五", L"六"};
    wchar_t date[48];
    swprintf(date, 48, L"%d月%d日 星期%ls", now.wMonth, now.wDay, days[now.wDayOfWeek % 7]);
    SolidBrush soft(Color(230, 255, 255, 255));
    DrawTextLine(g, date, l.date, 28 * l.u, false, soft, align);
}

void DrawSearchBar(Graphics& g, const Layout& l) {
    const float u = l.u;
    GraphicsPath bar;
    AddRoundRect(bar, l.search.X, l.search.Y, l.search.Width, l.search.Height, l.search.Height / 2);
    SolidBrush fill(Color(220, 255, 255, 255));
    g.FillPath(&fill, &bar);
    Pen glass(Color(255, 90, 90, 100), 4 * u);
    // The magnifier is placed around (cx, cy), 40u in from the bar's left edge at its vertical
    // centre. The placeholder text starts 30u to the right of that point.
    const float cx = l.search.X + 40 * u, cy = l.search.Y + l.search.Height / 2;
    g.DrawEllipse(&glass, cx - 13 * u, cy - 13 * u, 22 * u, 22 * u);
    g.DrawLine(&glass, cx + 6 * u, cy + 6 * u, cx + 15 * u, cy + 15 * u);
    SolidBrush grey(Color(255, 120, 120, 130));
    DrawTextLine(g, L"搜索应用和网页",
                 RectF(cx + 30 * u, l.search.Y, l.search.Width - 80 * u, l.search.Height), 26 * u, false,
                 grey);
}

void DrawGrid(Graphics& g, const Layout& l, int day) {
    int count = 0;
    const AppIcon* apps = GridApps(&count);
    const float icon = 108 * l.u;
    SolidBrush white(Color(255, 255, 255, 255));
    SolidBrush shade(Color(110, 0, 0, 0));
    // Only columns x rows apps fit, so apps beyond the grid are not drawn; AppAt uses the same
    // bound.
    for (int i = 0; i < count && i < l.columns * l.rows; ++i) {
        const RectF r = GridIconRect(l, i);
        const float x = r.X, y = r.Y;
        DrawAppIcon(g, apps[i], x, y, icon, day);
        RectF label(x - 20 * l.u, y + icon + 8 * l.u, icon + 40 * l.u, 30 * l.u);
        // A dark copy 1.5u lower is drawn first so the white label stays readable over the
        // wallpaper.
        RectF labelShadow = label;
        labelShadow.Offset(0, 1.5f * l.u);
        DrawTextLine(g, apps[i].label, labelShadow, 22 * l.u, false, shade, TextAlign::Centre);
        DrawTextLine(g, apps[i].label, label, 22 * l.u, false, white, TextAlign::Centre);
    }
}

void DrawNotes(Graphics& g, const Layout& l, const PhoneSnapshot& s) {
    const float u = l.u;
    GraphicsPath card;
    AddRoundRect(card, l.notes.X, l.notes.Y, l.notes.Width, l.notes.Height, 24 * u);
    SolidBrush fill(Color(200, 255, 255, 255));
    g.FillPath(&fill, &card);
    SolidBrush dark(Color(255, 30, 30, 40));
    SolidBrush accent(Color(255, 30, 95, 216));
    SolidBrush grey(Color(255, 90, 90, 100));
    const float pad = 20 * u;
    const float inner = l.notes.Width - 2 * pad;
    DrawTextLine(g, L"便签", RectF(l.notes.X + pad, l.notes.Y + 6 * u, inner, 30 * u), 20 * u, true, accent);
    // The end of the typed text is what matters: the line keeps its last characters.
    std::wstring typed = Wide(s.typedText);
    for (auto& c : typed)
        if (c == L'\n' || c == L'\t') c = L' ';
    typed += L"|";
    DrawTextLine(g, typed, RectF(l.notes.X + pad, l.notes.Y + 36 * u, inner, 36 * u), 26 * u, false, dark,
                 TextAlign::Left, true);
    // The pasted-text line at the card's bottom appears only once something has been pasted.
    if (!s.pastedText.empty()) {
        DrawTextLine(g, L"粘贴: " + Wide(s.pastedText),
                     RectF(l.notes.X + pad, l.notes.Y + l.notes.Height - 30 * u, inner, 26 * u), 18 * u,
                     false, grey);
    }
}

void DrawDock(Graphics& g, const Layout& l, int day) {
    // A zero-width dock, as in landscape, draws nothing.
    if (l.dock.Width <= 0) return;
    GraphicsPath bar;
    AddRoundRect(bar, l.dock.X, l.dock.Y, l.dock.Width, l.dock.Height, 40 * l.u);
    SolidBrush fill(Color(70, 255, 255, 255));
    g.FillPath(&fill, &bar);
    int count = 0;
    const AppIcon* apps = DockApps(&count);
    const float icon = 100 * l.u;
    const float cell = l.dock.Width / count;
    for (int i = 0; i < count; ++i)
        DrawAppIcon(g, apps[i], l.dock.X + i * cell + (cell - icon) / 2,
                    l.dock.Y + (l.dock.Height - icon) / 2, icon, day);
}

void DrawNavBar(Graphics& g, const Layout& l, int highlighted) {
    SolidBrush fill(Color(90, 0, 0, 0));
    g.FillRectangle(&fill, l.nav);
    const float u = l.u, cy = l.nav.Y + l.nav.Height / 2;
    const float xs[3] = {l.w / 2 - 200 * u, l.w / 2, l.w / 2 + 200 * u};
    // Keys 1, 2 and 3 sit 200u apart around the centre, drawn as a left-pointing triangle, a
    // circle and a square. Only the key equal to highlighted gets a halo, so any other value
    // highlights none.
    for (int key = 1; key <= 3; ++key) {
        const float cx = xs[key - 1];
        if (key == highlighted) {
            SolidBrush halo(Color(90, 255, 255, 255));
            g.FillEllipse(&halo, cx - 32 * u, cy - 32 * u, 64 * u, 64 * u);
        }
        Pen pen(Color(255, 255, 255, 255), 4 * u);
        pen.SetLineJoin(LineJoinRound);
        if (key == 1) {
            PointF tri[] = {PointF(cx + 12 * u, cy - 16 * u), PointF(cx - 14 * u, cy),
                            PointF(cx + 12 * u, cy + 16 * u)};
            g.DrawPolygon(&pen, tri, 3);
        } else if (key == 2) {
            g.DrawEllipse(&pen, cx - 17 * u, cy - 17 * u, 34 * u, 34 * u);
        } else {
            g.DrawRectangle(&pen, cx - 15 * u, cy - 15 * u, 30 * u, 30 * u);
        }
    }
}

void DrawNotice(Graphics& g, const Layout& l, const PhoneSnapshot& s) {
    if (s.notice.empty()) return;
    const float u = l.u;
    const std::wstring text = Wide(s.notice);
    // The pill is the text width plus 28u of padding on each side, capped so 20u remains at both
    // screen edges.
    float w = MeasureTextLine(g, text, 26 * u, false) + 56 * u;
    if (w > l.w - 40 * u) w = l.w - 40 * u;
    const float h = 60 * u;
    // Landscape puts the notice just above the navigation bar; portrait puts it above the notes
    // card's position.
    const float y = l.landscape ? l.nav.Y - h - 40 * u : l.notes.Y - h - 16 * u;
    GraphicsPath pill;
    AddRoundRect(pill, (l.w - w) / 2, y, w, h, h / 2);
    SolidBrush fill(Color(210, 30, 30, 34));
    g.FillPath(&fill, &pill);
    SolidBrush white(Color(255, 255, 255, 255));
    DrawTextLine(g, text, RectF((l.w - w) / 2 + 28 * u, y, w - 56 * u, h), 26 * u, false, white,
                 TextAlign::Centre);
}

// A green band under the status bar while the agent runs a script: "脚本运行中: NAME".
void DrawRunningScript(Graphics& g, const Layout& l, const PhoneSnapshot& s) {
    if (s.runningScript.empty()) return;
    const float u = l.u;
    // The band starts at 44u, directly under the status bar's text row, which spans 4u to 44u.
    const RectF band(0, 44 * u, l.w, 44 * u);
    SolidBrush fill(Color(230, 46, 160, 67));
    g.FillRectangle(&fill, band);
    SolidBrush white(Color(255, 255, 255, 255));
    DrawTextLine(g, L"脚本运行中: " + Wide(s.runningScript), RectF(20 * u, band.Y, l.w - 40 * u, band.Height),
                 22 * u, false, white, TextAlign::Centre);
}

void DrawTouches(Graphics& g, const Layout& l, const PhoneSnapshot& s) {
    const float u = l.u;
    const size_t count = s.strokes.size();
    // Strokes are painted in list order, with alpha rising toward the newest. With 4 strokes, the
    // first gets 110 + 145 x 1 / 4 = 146 and the last reaches 255.
    for (size_t i = 0; i < count; ++i) {
        const TouchStroke& stroke = s.strokes[i];
        if (stroke.points.empty()) continue;
        // Older strokes fade.
        const BYTE alpha = static_cast<BYTE>(110 + 145 * (i + 1) / count);
        Pen trail(Color(alpha, 255, 235, 59), 6 * u);
        trail.SetStartCap(LineCapRound);
        trail.SetEndCap(LineCapRound);
        trail.SetLineJoin(LineJoinRound);
        for (size_t p = 1; p < stroke.points.size(); ++p)
            g.DrawLine(&trail, stroke.points[p - 1].x, stroke.points[p - 1].y, stroke.points[p].x,
                       stroke.points[p].y);
        const TouchPoint& start = stroke.points.front();
        SolidBrush dot(Color(static_cast<BYTE>(alpha * 2 / 3), 255, 235, 59));
        g.FillEllipse(&dot, start.x - 26 * u, start.y - 26 * u, 52 * u, 52 * u);
        Pen ring(Color(alpha, 255, 255, 255), 4 * u);
        g.DrawEllipse(&ring, start.x - 30 * u, start.y - 30 * u, 60 * u, 60 * u);
        // A stroke still held down gets an orange ring at its latest point.
        if (!stroke.released) {
            const TouchPoint& end = stroke.points.back();
            Pen live(Color(255, 255, 87, 34), 5 * u);
            g.DrawEllipse(&live, end.x - 34 * u, end.y - 34 * u, 68 * u, 68 * u);
        }
    }
}

// s.openApp indexes GridApps without a check; PaintScreen calls this only after testing the index
// against the app count.
void DrawAppScreen(Graphics& g, const Layout& l, const PhoneSnapshot& s, const SYSTEMTIME& now) {
    int count = 0;
    const AppIcon& app = GridApps(&count)[s.openApp];
    const float u = l.u;
    SolidBrush page(Color(255, 246, 247, 250));
    g.FillRectangle(&page, 0.0f, 0.0f, l.w, l.h);
    const float header = 150 * u;
    LinearGradientBrush bar(PointF(0, 0), PointF(0, header), Color(app.top), Color(app.bottom));
    g.FillRectangle(&bar, 0.0f, 0.0f, l.w, header);
    DrawStatusBar(g, l, now);
    SolidBrush white(Color(255, 255, 255, 255));
    DrawTextLine(g, app.label, RectF(32 * u, 60 * u, l.w - 64 * u, 80 * u), 40 * u, true, white);
    const float icon = 200 * u;
    const float top = l.landscape ? header + 40 * u : l.h * 0.3f;
    DrawAppIcon(g, app, (l.w - icon) / 2, top, icon, now.wDay);
    SolidBrush grey(Color(255, 90, 90, 100));
    DrawTextLine(g, std::wstring(app.label) + L" 已打开，按返回键回到主屏幕",
                 RectF(32 * u, top + icon + 30 * u, l.w - 64 * u, 50 * u), 26 * u, false, grey,
                 TextAlign::Centre);
    SolidBrush navFill(Color(255, 30, 30, 34));
    // The navigation area is filled opaque here, and DrawNavBar then paints its keys over it.
    g.FillRectangle(&navFill, l.nav);
}

}  // namespace

int AppAt(const PhoneSnapshot& s, float x, float y) {
    // While an app is open, nothing is hit-testable, so -1 is returned.
    if (s.openApp >= 0) return -1;
    const Layout l = MakeLayout(s);
    int count = 0;
    const AppIcon* apps = GridApps(&count);
    for (int i = 0; i < count && i < l.columns * l.rows; ++i)
        if (GridIconRect(l, i).Contains(x, y)) return i;
    if (l.dock.Width > 0) {
        int dockCount = 0;
        const AppIcon* dock = DockApps(&dockCount);
        for (int i = 0; i < dockCount; ++i) {
            if (!DockIconRect(l, i, dockCount).Contains(x, y)) continue;
            // A dock icon is reported as the grid index of the app with the same glyph. With no
            // such grid app, the tap falls through to -1.
            for (int j = 0; j < count; ++j)
                if (apps[j].glyph == dock[i].glyph) return j;
        }
    }
    return -1;
}

// Call order is layering: each step draws over the earlier ones, so touch trails always end up on
// top.
void PaintScreen(Graphics& g, const PhoneSnapshot& s, const SYSTEMTIME& now) {
    Layout l = MakeLayout(s);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.SetTextRenderingHint(TextRenderingHintAntiAliasGridFit);
    int appCount = 0;
    GridApps(&appCount);
    // Out-of-range openApp values, negatives included, fall back to the home screen.
    if (s.openApp >= 0 && s.openApp < appCount) {
        DrawAppScreen(g, l, s, now);
        DrawNavBar(g, l, s.highlightedKey);
        DrawNotice(g, l, s);
        DrawRunningScript(g, l, s);
        DrawTouches(g, l, s);
        return;
    }
    DrawWallpaper(g, l);
    DrawStatusBar(g, l, now);
    DrawClockWidget(g, l, now);
    DrawSearchBar(g, l);
    DrawGrid(g, l, now.wDay);
    DrawNotes(g, l, s);
    DrawDock(g, l, now.wDay);
    DrawNavBar(g, l, s.highlightedKey);
    DrawNotice(g, l, s);
    DrawRunningScript(g, l, s);
    DrawTouches(g, l, s);
}

std::unique_ptr<Bitmap> RenderFrame(const PhoneSnapshot& s, const SYSTEMTIME& now) {
    auto frame = std::make_unique<Bitmap>(s.frameWidth(), s.frameHeight(), PixelFormat32bppRGB);
    Graphics g(frame.get());
    // Portrait screens get a quarter turn so the frame stays landscape-shaped; the screen's
    // top-left corner lands at the frame's bottom-left.
    if (!s.landscape()) {
        // Screen point (x, y) lands on frame point (y, frameHeight - x): a quarter turn
        // counter-clockwise.
        Matrix turn(0.0f, -1.0f, 1.0f, 0.0f, 0.0f, static_cast<float>(s.frameHeight()));
        g.SetTransform(&turn);
    }
    PaintScreen(g, s, now);
    return frame;
}

std::unique_ptr<Bitmap> RenderScreen(const PhoneSnapshot& s, const SYSTEMTIME& now, int width, int height) {
    auto picture = std::make_unique<Bitmap>(width, height, PixelFormat32bppRGB);
    Graphics g(picture.get());
    // The picture is not rotated. Each axis is scaled separately, so a size with another aspect
    // ratio stretches the painting.
    g.ScaleTransform(static_cast<float>(width) / s.screenWidth(),
                     static_cast<float>(height) / s.screenHeight());
    PaintScreen(g, s, now);
    return picture;
}

}  // namespace phone
