// The part of a window that an exposure has left to repaint (internal to platform/). The
// message loop gathers an exposure's rectangles and then sends WM_PAINT; drawing on the
// window while it handles that message stays inside them, as the window system we stand in
// for clips painting to the update region. The server has cleared those rectangles to the
// window's background, so painting them again shows exactly what was there before.
#pragma once

#include "platform/win/types.h"
#include "platform/win/x11.h"

#include <vector>

namespace platform::win {

void add_to_update_region(HWND h, const XExposeEvent& exposure);
// Sends WM_PAINT to h with the region gathered so far, which is empty afterwards.
void paint_update_region(HWND h);
// Forgets the region gathered so far, which needs no painting.
void discard_update_region(HWND h);
// While h handles WM_PAINT: the rectangles that drawing on it stays inside. Null otherwise:
// drawing from elsewhere reaches the whole window.
const std::vector<XRectangle>* paint_clip(HWND h);

} // namespace platform::win
