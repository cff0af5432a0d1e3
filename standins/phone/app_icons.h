// The home screen's app icons, drawn by code: a coloured rounded square with a white glyph.
#pragma once

#include <string>

#include "gdiplus_include.h"

namespace phone {

enum class AppGlyph {
    Phone,
    Messages,
    Camera,
    Gallery,
    Settings,
    Clock,
    Calendar,
    Music,
    Maps,
    Browser,
    Mail,
    Weather
};

struct AppIcon {
    AppGlyph glyph;
    Gdiplus::ARGB top;  // gradient colours of the tile
    Gdiplus::ARGB bottom;
    const wchar_t* label;
};

// The twelve apps of the grid, in order, and the four of the dock.
const AppIcon* GridApps(int* count);
const AppIcon* DockApps(int* count);

// Draws the icon into the square (x, y, size, size). `day` is the calendar's day of the month.
void DrawAppIcon(Gdiplus::Graphics& g, const AppIcon& icon, float x, float y, float size, int day);

// A rounded-rectangle path (radius r).
void AddRoundRect(Gdiplus::GraphicsPath& path, float x, float y, float w, float h, float r);

}  // namespace phone
