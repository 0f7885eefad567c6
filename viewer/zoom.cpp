#include "viewer/form1.h"

namespace viewer {

// One wheel message, one step of 4 degrees: toward the user widens the view, away from the
// user (or no distance) narrows it.
void Form1::scroll_move(std::int32_t wparam) {
    if (wparam < 0) {
        view_fov += 4;
        if (view_fov > 120) view_fov = 120;
    } else {
        view_fov -= 4;
        if (view_fov < 60) view_fov = 60;
    }
    full_redraw();
}

} // namespace viewer
