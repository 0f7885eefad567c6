#include "viewer/form1.h"
#include "viewer/view_arithmetic.h"

namespace viewer {

// One wheel message, one step of 4 degrees: toward the user widens the view, away from the
// user (or no distance) narrows it.
void Form1::scroll_move(std::int32_t wparam) {
    view_fov = step_fov(view_fov, wparam < 0 ? 4 : -4);
    full_redraw();
}

} // namespace viewer
