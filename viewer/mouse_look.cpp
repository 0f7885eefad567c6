#include "platform/win/user32.h"
#include "viewer/cursor_modules.h"
#include "viewer/form1.h"
#include "viewer/view_arithmetic.h"

#include <cmath>

namespace viewer {
namespace {

// Pixels from an edge within which the cursor is put back in the middle of the screen.
constexpr float kMargin = 5;

// One eighth of a degree per pixel of travel since the previous step.
float turned(float angle, float last, std::int32_t now) {
    return add_single(angle, -(static_cast<double>(last) - static_cast<double>(now)) / 8);
}

bool in_margin(std::int32_t v, float size) {
    const float far_edge = size - kMargin;
    const bool below = static_cast<double>(v) < kMargin;
    const bool above = static_cast<double>(v) > far_edge;
    return below || above;
}

std::int32_t half(float size) {
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(size) / 2));
}

} // namespace

// One mouse-look step on the position sampled at the end of the previous step: turn the
// view by the travel, put the cursor back in the middle when it nears an edge, redraw, and
// sample the cursor for the next step.
void Form1::opengl_hareket(std::int32_t& x, std::int32_t& y) {
    rot_y = turned(rot_y, last_mouse_x, x);
    rot_x = turned(rot_x, last_mouse_y, y);
    auto recentre = [&] {
        SetCursorPos(half(ScaleWidth()), half(ScaleHeight()));
        x = half(ScaleWidth());
        y = half(ScaleHeight());
    };
    if (in_margin(x, ScaleWidth())) recentre();
    if (in_margin(y, ScaleHeight())) recentre();
    last_mouse_x = static_cast<float>(x);
    last_mouse_y = static_cast<float>(y);
    short_redraw();
    fare::read_cursor_pos();
}

} // namespace viewer
