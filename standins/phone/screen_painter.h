// Draws the simulated phone's screen with GDI+: status bar with the clock, a clock widget, a
// search bar, the app grid, a notes card with the typed and pasted text, the dock, the
// navigation keys and the marks of the last touches.
#pragma once

#include <memory>

#include "gdiplus_include.h"
#include "phone_state.h"

namespace phone {

// The upright screen, snapshot.screenWidth() x screenHeight(), drawn at the origin of `g`.
void PaintScreen(Gdiplus::Graphics& g, const PhoneSnapshot& s, const SYSTEMTIME& now);

// The frame that is streamed: frameWidth() x frameHeight(); a portrait screen lies turned a
// quarter counter-clockwise in it.
std::unique_ptr<Gdiplus::Bitmap> RenderFrame(const PhoneSnapshot& s, const SYSTEMTIME& now);

// The grid app under the screen point (x, y), or -1; dock icons count as their grid app.
int AppAt(const PhoneSnapshot& s, float x, float y);

// The upright screen scaled to width x height (for screenshots and preview pictures).
std::unique_ptr<Gdiplus::Bitmap> RenderScreen(const PhoneSnapshot& s, const SYSTEMTIME& now, int width,
                                              int height);

}  // namespace phone
