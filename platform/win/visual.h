// Visuals for our windows, and colours turned into their pixels (internal to platform/).
#pragma once

#include "platform/win/x11.h"

#include <cstdint>

namespace platform::win {

struct VisualChoice {
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
};

VisualChoice default_visual();
// The visual of the pixel format that the drawing surface will be given, so that a window
// made with it never has to be made anew; the default visual when GLX is missing.
VisualChoice gl_visual();

// Whether the visual's pixels hold their colour in bit fields (TrueColor), rather than
// name a cell of a colormap.
bool holds_colour(const Visual* visual);
// The pixel that shows 0xRRGGBB in a window of the visual and colormap: its bit fields put
// together, or else a cell of the colormap given that colour, kept for the next asking, or
// the nearest colour the colormap holds once it has no free cell.
unsigned long pixel_of(const VisualChoice& vc, std::uint32_t rgb);

} // namespace platform::win
