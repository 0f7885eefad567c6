// Keyboard focus. The focus moves only among our own windows and only while one of them is
// active: the program never takes the focus from another program. A top-level window of
// ours takes the focus once, when it is first shown.
#include "platform/win/user32.h"
#include "platform/win/window.h"
#include "platform/win/window_table.h"

namespace platform::win {
namespace {

HWND g_wanted_focus = 0; // the window that asked last for the focus

HWND x_focus_window() {
    Window w = 0;
    int revert = 0;
    XGetInputFocus(x::display(), &w, &revert);
    if (w == None || w == PointerRoot) return 0;
    return to_hwnd(w);
}

// A window that has gone answers with an error (recorded, never fatal) and a zero status.
bool viewable(HWND h) {
    XWindowAttributes attrs;
    return XGetWindowAttributes(x::display(), to_xid(h), &attrs) && attrs.map_state == IsViewable;
}

bool focus_now(HWND h) {
    x::ErrorTrap trap;
    XSetInputFocus(x::display(), to_xid(h), RevertToParent, CurrentTime);
    return !trap.failed();
}

} // namespace

// Under a window manager the window may not be viewable yet when its map is reported; the
// focus is then taken at its first exposure.
void on_top_level_mapped(HWND h) {
    WindowRecord* r = find_record(h);
    if (!r || r->took_focus || !viewable(h)) return;
    HWND target =
        top_level_of(g_wanted_focus) == h && viewable(g_wanted_focus) ? g_wanted_focus : h;
    if (focus_now(target)) r->took_focus = true;
}

void return_focus(HWND h) {
    if (!is_our_window(h) || !viewable(h)) return;
    Display* d = x::display();
    XGrabServer(d);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == x::root()) focus_now(h);
    XUngrabServer(d);
    XFlush(d);
}

void on_focus_in(HWND h, int detail) {
    // The window manager focused our top-level window: hand the focus on to the window
    // inside it that asked for it.
    if (detail == NotifyInferior || detail == NotifyVirtual || detail == NotifyNonlinearVirtual ||
        !g_wanted_focus || g_wanted_focus == h)
        return;
    WindowRecord* r = find_record(h);
    if (!r || !r->top_level || top_level_of(g_wanted_focus) != h) return;
    if (viewable(g_wanted_focus)) focus_now(g_wanted_focus);
}

} // namespace platform::win

using namespace platform;
using namespace platform::win;

HWND GetFocus() {
    HWND f = x_focus_window();
    return is_our_window(f) ? f : 0;
}

HWND GetActiveWindow() {
    return top_level_of(x_focus_window());
}

HWND SetFocus(HWND h) {
    if (!is_our_window(h)) return 0;
    g_wanted_focus = h;
    Display* d = x::display();
    HWND current = x_focus_window();
    HWND previous = is_our_window(current) ? current : 0;
    if (current == h || !top_level_of(current) || !viewable(h)) return previous;
    // Check and move in one step, so that a focus change by another program in between is
    // never overridden.
    XGrabServer(d);
    HWND again = x_focus_window();
    if (top_level_of(again) && again != h) focus_now(h);
    XUngrabServer(d);
    XFlush(d);
    return is_our_window(again) ? again : 0;
}
