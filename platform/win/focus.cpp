// Keyboard focus. The focus moves only among our own windows and only while one of them is
// active: the program never takes the focus from another program. A top-level window of
// ours takes the focus once, when it is first shown.
#include "platform/win/user32.h"
#include "platform/win/window.h"
#include "platform/win/window_table.h"

#include <optional>
#include <utility>

namespace platform::win {
namespace {

HWND g_wanted_focus = 0;  // the window that asked last for the focus
bool g_focus_had = false; // a window of ours has had the focus since it was last away
// The focus has left us for the root, PointerRoot or nowhere since the active window was last
// asked for.
bool g_focus_was_away = false;

// The X input focus as last asked of the server, and whether it was a window of ours then.
// It stands until a focus event that the server sent after answering comes in, or that
// window of ours has gone, so that a focus request or a look at the active window costs no
// round trip while the focus stays put.
struct KnownFocus {
    Window window = None;
    bool ours = false;
    unsigned long asked_at = 0; // serial of the request that asked
};
std::optional<KnownFocus> g_known_focus;

Window ask_input_focus() {
    Display* d = x::display();
    unsigned long serial = XNextRequest(d);
    Window w = None;
    int revert = 0;
    XGetInputFocus(d, &w, &revert);
    g_known_focus = KnownFocus{w, is_our_window(to_hwnd(w)), serial};
    return w;
}

// Whether a focus event that the server sent after the last answer waits in the queue: an
// event carries the serial of the last request that the server had handled, so one sent
// before the answer carries a smaller serial than the asking request's. Reads what the
// server has sent, without a round trip, and takes nothing off the queue.
bool focus_moved_since_asked() {
    const KnownFocus& known = *g_known_focus;
    struct Look {
        unsigned long asked_at;
        bool moved = false;
    } look{known.asked_at};
    XEvent e;
    XCheckIfEvent(
        x::display(), &e,
        [](Display*, XEvent* ev, XPointer arg) {
            auto* l = reinterpret_cast<Look*>(arg);
            if ((ev->type == FocusIn || ev->type == FocusOut) && ev->xany.serial >= l->asked_at)
                l->moved = true;
            return False;
        },
        reinterpret_cast<XPointer>(&look));
    return look.moved || (known.ours && !is_our_window(to_hwnd(known.window)));
}

Window input_focus() {
    return g_known_focus && !focus_moved_since_asked() ? g_known_focus->window : ask_input_focus();
}

HWND as_hwnd(Window w) {
    return w == None || w == PointerRoot ? 0 : to_hwnd(w);
}

HWND x_focus_window() {
    return as_hwnd(input_focus());
}

// A window that has gone answers with an error (recorded, never fatal) and a zero status.
bool viewable(HWND h) {
    XWindowAttributes attrs;
    return XGetWindowAttributes(x::display(), to_xid(h), &attrs) && attrs.map_state == IsViewable;
}

bool focus_now(HWND h) {
    forget_input_focus();
    x::ErrorTrap trap;
    XSetInputFocus(x::display(), to_xid(h), RevertToParent, CurrentTime);
    return !trap.failed();
}

// Moves the focus to h while a window of ours holds it; answers the window of ours that held
// it before, or 0.
HWND move_focus_among_ours(HWND h) {
    HWND current = x_focus_window();
    HWND previous = is_our_window(current) ? current : 0;
    if (current == h || !top_level_of(current) || !viewable(h)) return previous;
    // Check and move in one step, so that a focus change by another program in between is
    // never overridden.
    Display* d = x::display();
    XGrabServer(d);
    HWND again = as_hwnd(ask_input_focus());
    if (top_level_of(again) && again != h) focus_now(h);
    XUngrabServer(d);
    XFlush(d);
    return is_our_window(again) ? again : 0;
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
    if (is_our_window(h)) move_focus_among_ours(h);
}

void forget_input_focus() {
    g_known_focus.reset();
}

bool on_focus_in(HWND h, int detail) {
    // Windows between the focus and the pointer hear of the focus with these details; it is
    // not given to them. A top-level window of ours hears so when the focus lies above it (on
    // the root, PointerRoot or a window manager's frame): after a window of ours has had the
    // focus, that tells that the focus has left us.
    if (detail == NotifyPointer || detail == NotifyPointerRoot || detail == NotifyDetailNone) {
        WindowRecord* r = find_record(h);
        if (r && r->top_level && std::exchange(g_focus_had, false)) g_focus_was_away = true;
        return false;
    }
    g_focus_had = true;
    // The window manager focused our top-level window: hand the focus on to the window
    // inside it that asked for it.
    if (detail == NotifyInferior || detail == NotifyVirtual || detail == NotifyNonlinearVirtual ||
        !g_wanted_focus || g_wanted_focus == h)
        return true;
    WindowRecord* r = find_record(h);
    if (!r || !r->top_level || top_level_of(g_wanted_focus) != h) return true;
    if (viewable(g_wanted_focus)) focus_now(g_wanted_focus);
    return true;
}

} // namespace platform::win

using namespace platform;
using namespace platform::win;

HWND GetFocus() {
    HWND f = x_focus_window();
    return is_our_window(f) ? f : 0;
}

// A window manager may hand the focus back as soon as another program has put it on the
// root or on PointerRoot; the focus has still left us, and the answer says so once.
HWND GetActiveWindow() {
    if (std::exchange(g_focus_was_away, false)) return 0;
    return top_level_of(x_focus_window());
}

HWND SetFocus(HWND h) {
    if (!is_our_window(h)) return 0;
    g_wanted_focus = h;
    return move_focus_among_ours(h);
}
