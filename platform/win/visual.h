// Visuals for our windows (internal to platform/).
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
unsigned long pixel_of(Visual* visual, std::uint32_t rgb);

} // namespace platform::win
