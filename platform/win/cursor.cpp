// The cursor: a display count for the process, below 0 a blank cursor on our windows.
#include "platform/win/user32.h"
#include "platform/win/window.h"
#include "platform/win/window_table.h"

namespace platform::win {
namespace {

// ShowCursor moves this count by one on each call, and only its sign reaches the windows. For
// example, two hides and then one show leave -1, so the cursor stays blank.
int g_show_count = 0;
// blank_cursor creates this at first need and keeps it for the rest of the process.
Cursor g_blank = None;

Cursor blank_cursor() {
    if (g_blank != None) return g_blank;
    Display* d = x::display();
    // One 1x1, one-bit pixmap filled with 0 serves as both shape and mask, so no pixel shows and
    // the black colours have no effect.
    Pixmap empty = XCreatePixmap(d, x::root(), 1, 1, 1);
    GC gc = XCreateGC(d, empty, 0, nullptr);
    XSetForeground(d, gc, 0);
    XFillRectangle(d, empty, gc, 0, 0, 1, 1);
    XFreeGC(d, gc);
    XColor black{};
    g_blank = XCreatePixmapCursor(d, empty, empty, &black, &black, 0, 0);
    XFreePixmap(d, empty);
    return g_blank;
}

} // namespace

void apply_cursor(HWND h) {
    WindowRecord* r = find_record(h);
    if (!r) return;
    // A negative count gives the blank cursor. Otherwise the window falls back to its parent's
    // cursor.
    if (g_show_count < 0)
        XDefineCursor(x::display(), r->xid, blank_cursor());
    else
        XUndefineCursor(x::display(), r->xid);
}

} // namespace platform::win

using namespace platform;
using namespace platform::win;

int ShowCursor(BOOL show) {
    bool was_hidden = g_show_count < 0;
    g_show_count += show ? 1 : -1;
    // Windows are updated only when the count crosses between -1 and 0. Going from 1 to 0 changes
    // nothing.
    if (was_hidden != (g_show_count < 0)) {
        for_each_window([](HWND h) { apply_cursor(h); });
        XFlush(x::display());
    }
    return g_show_count;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    Window root_ret, child;
    int rx, ry, wx, wy;
    unsigned mask;
    if (!XQueryPointer(x::display(), x::root(), &root_ret, &child, &rx, &ry, &wx, &wy, &mask))
        return FALSE;
    point->x = rx;
    point->y = ry;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    // With no source window, the pointer moves to (x, y) on the root from wherever it is. The
    // flush sends the request at once.
    XWarpPointer(x::display(), None, x::root(), 0, 0, 0, 0, x, y);
    XFlush(x::display());
    return TRUE;
}
