// The part of the screen that windows may take: where a window manager runs, what it gives in
// _NET_WORKAREA for the current desktop (the screen less its panels and taskbars); else the
// whole screen.
#include "platform/win/window.h"

#include "platform/win/window_table.h"

#include <algorithm>

namespace platform::win {

RECT work_area() {
    Display* d = x::display();
    const RECT screen{0, 0, DisplayWidth(d, x::screen()), DisplayHeight(d, x::screen())};
    // A window manager that has gone may have left its last work area on the root.
    if (!window_manager_running()) return screen;
    x::ErrorTrap trap;
    auto areas = x::long_property(x::root(), x::atom("_NET_WORKAREA"), XA_CARDINAL, 4 * 1024);
    auto desktop = x::long_property(x::root(), x::atom("_NET_CURRENT_DESKTOP"), XA_CARDINAL, 1);
    if (!areas || areas->size() < 4) return screen;
    // Four numbers a desktop: x, y, width and height.
    const long desktops = static_cast<long>(areas->size() / 4);
    long current = desktop && desktop->size() == 1 ? desktop->front() : 0;
    if (current < 0 || current >= desktops) current = 0;
    const long* a = areas->data() + 4 * current;
    RECT r{static_cast<LONG>(std::clamp<long>(a[0], 0, screen.right)),
           static_cast<LONG>(std::clamp<long>(a[1], 0, screen.bottom)), 0, 0};
    r.right = static_cast<LONG>(std::clamp<long>(a[0] + a[2], r.left, screen.right));
    r.bottom = static_cast<LONG>(std::clamp<long>(a[1] + a[3], r.top, screen.bottom));
    if (r.right == r.left || r.bottom == r.top) return screen;
    return r;
}

} // namespace platform::win
