// The clock of the drag filter of the video surface's touches (screen/touch_input.cpp).
#pragma once

#include <cstdint>

// For tests: the millisecond clock of the drag filter (default GetTickCount).
using TickSource = uint32_t (*)();
void SetTouchTickSource(TickSource source);
