// FindWindowA: a window of any client, hidden or shown, found by its caption. A
// reparenting window manager puts frames between the root and the client windows, so the
// whole tree is walked; a window that vanishes meanwhile counts as not found there.
// A named child window inside a program's window does not count.
#include "platform/win/user32.h"
#include "platform/win/window_table.h"

#include <string>

namespace platform::win {
namespace {

// A top-level window is a child of the root, or a client window that a window manager
// has put into a frame (it carries WM_STATE).
bool is_top_level(Window w, Window parent) {
    if (parent == x::root()) return true;
    return x::long_property(w, x::atom("WM_STATE"), AnyPropertyType, 2).has_value();
}

Window search(Window w, const std::string& caption) {
    Display* d = x::display();
    Window root_ret = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // A window that has gone answers with an error (recorded, never fatal) and a zero status.
    if (!XQueryTree(d, w, &root_ret, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        if (x::window_caption(children[i]) == caption && is_top_level(children[i], w))
            found = children[i];
        else
            found = search(children[i], caption);
    }
    if (children) XFree(children);
    return found;
}

} // namespace
} // namespace platform::win

HWND FindWindowA(const char* /*class_name*/, const char* window_name) {
    if (!window_name) return 0;
    using namespace platform;
    return win::to_hwnd(win::search(x::root(), window_name));
}
