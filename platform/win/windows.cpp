#include "platform/win/window.h"

#include "platform/win/display.h"
#include "platform/win/user32.h"
#include "platform/win/visual.h"
#include "platform/win/window_table.h"

#include <algorithm>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform::win {
namespace {

std::unordered_map<HWND, WindowRecord> g_windows;
std::vector<HWND> g_to_map; // top-level windows shown since the program last waited, in order

constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | StructureNotifyMask |
                            FocusChangeMask;

void write_net_state(WindowRecord& r) {
    std::vector<Atom> atoms;
    for (const auto& name : r.net_state) atoms.push_back(x::atom(name.c_str()));
    XChangeProperty(x::display(), r.xid, x::atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
}

// Whether a window manager has taken the window over (it then carries WM_STATE).
bool managed(const WindowRecord& r) {
    return x::long_property(r.xid, x::atom("WM_STATE"), AnyPropertyType, 2).has_value();
}

// Adds or removes one _NET_WM_STATE atom. Until a window manager has taken the window over,
// the property itself says it; once the window has been mapped under a window manager, a
// request to the window manager says it too, since it may be taking the window over now.
void change_net_state(HWND h, const char* name, bool on) {
    WindowRecord* r = find_record(h);
    if (!r || !r->top_level) return;
    if (on == (r->net_state.count(name) > 0)) return;
    if (on)
        r->net_state.insert(name);
    else
        r->net_state.erase(name);
    bool wm = r->map_sent && window_manager_running();
    if (!wm || !managed(*r)) write_net_state(*r);
    if (!wm) return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = r->xid;
    e.xclient.message_type = x::atom("_NET_WM_STATE");
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;
    e.xclient.data.l[1] = static_cast<long>(x::atom(name));
    e.xclient.data.l[3] = 1;
    XSendEvent(x::display(), x::root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &e);
}

void set_normal_hints(const WindowRecord& r) {
    XSizeHints hints{};
    hints.flags = USPosition | USSize;
    hints.x = r.x;
    hints.y = r.y;
    hints.width = std::max(1, r.width);
    hints.height = std::max(1, r.height);
    if (r.fixed_size) {
        hints.flags |= PMinSize | PMaxSize;
        hints.min_width = hints.max_width = hints.width;
        hints.min_height = hints.max_height = hints.height;
    }
    if (r.exact_place) {
        // The window manager puts the frame around the window instead of moving it.
        hints.flags |= PWinGravity;
        hints.win_gravity = StaticGravity;
    }
    XSetWMNormalHints(x::display(), r.xid, &hints);
}

// An OpenGL surface in a top-level window that has never been shown is kept at 1×1 pixels
// in X: what is drawn into it before the first showing is never seen, and costs next to
// nothing, as on the window system we stand in for, where a hidden window owns no pixel
// that drawing could touch. Its own size is given to it when its window is first shown.
bool holds_size(const WindowRecord& r) {
    if (!r.gl_surface) return false;
    const WindowRecord* top = find_record(top_level_of(to_hwnd(r.xid)));
    return top && !top->ever_mapped;
}

void apply_size(WindowRecord& r) {
    r.size_held = holds_size(r);
    int width = r.size_held ? 1 : std::max(1, r.width);
    int height = r.size_held ? 1 : std::max(1, r.height);
    XMoveResizeWindow(x::display(), r.xid, r.x, r.y, width, height);
}

// Gives the surfaces held at 1×1 in a top-level window their own sizes.
void release_held_sizes(HWND top) {
    for (auto& [h, r] : g_windows)
        if (r.size_held && top_level_of(h) == top) apply_size(r);
}

// Where a window manager runs, a top-level window is mapped when the program next waits for
// messages, with every state that it has been given by then: window managers read
// _NET_WM_STATE when they take a window over, but honour changes asked of a mapped window
// unevenly (under icewm, ABOVE asked of a full-screen window puts it beneath the taskbar). The
// window manager shows the window only once it has taken it over, so nothing is seen later.
// Other windows are mapped at once.
void apply_mapping(WindowRecord& r) {
    bool map = r.wants_visible && r.width > 0 && r.height > 0;
    if (map == r.x_mapped) return;
    r.x_mapped = map;
    if (map) {
        if (!r.top_level) {
            XMapWindow(x::display(), r.xid);
            return;
        }
        if (!r.ever_mapped) {
            r.ever_mapped = true;
            release_held_sizes(to_hwnd(r.xid));
        }
        if (window_manager_running()) {
            r.map_pending = true;
            g_to_map.push_back(to_hwnd(r.xid));
        } else {
            r.map_sent = true;
            XMapWindow(x::display(), r.xid);
        }
    } else if (r.top_level) {
        // A top-level window also leaves the window manager's hands when withdrawn.
        if (!std::exchange(r.map_pending, false)) XWithdrawWindow(x::display(), r.xid, x::screen());
    } else {
        XUnmapWindow(x::display(), r.xid);
    }
}

} // namespace

void map_shown_windows() {
    for (HWND h : std::exchange(g_to_map, {})) {
        WindowRecord* r = find_record(h);
        if (!r || !std::exchange(r->map_pending, false)) continue;
        r->map_sent = true;
        XMapWindow(x::display(), r->xid);
    }
}

WindowRecord* find_record(HWND h) {
    auto it = g_windows.find(h);
    return it == g_windows.end() ? nullptr : &it->second;
}

bool window_manager_running() {
    Display* d = x::display();
    x::ErrorTrap trap;
    auto check = x::long_property(x::root(), x::atom("_NET_SUPPORTING_WM_CHECK"), XA_WINDOW, 1);
    if (!check || check->size() != 1 || check->front() == 0) return false;
    const auto wm = static_cast<Window>(check->front());
    XWindowAttributes attrs;
    return XGetWindowAttributes(d, wm, &attrs) && !trap.failed();
}

HWND create_window(const WindowSpec& spec) {
    Display* d = x::display();
    WindowRecord* parent_rec = spec.parent ? find_record(spec.parent) : nullptr;
    Window parent = parent_rec ? parent_rec->xid : x::root();

    VisualChoice vc = spec.gl_capable ? gl_visual() : default_visual();
    XSetWindowAttributes attrs{};
    unsigned long mask = CWEventMask | CWColormap | CWBorderPixel;
    attrs.event_mask = kEventMask;
    attrs.colormap = vc.colormap;
    attrs.border_pixel = 0;
    if (spec.background) {
        attrs.background_pixel = pixel_of(vc, *spec.background);
        mask |= CWBackPixel;
    } else {
        attrs.background_pixmap = None;
        mask |= CWBackPixmap;
    }
    Window w =
        XCreateWindow(d, parent, spec.x, spec.y, std::max(1, spec.width), std::max(1, spec.height),
                      0, vc.depth, InputOutput, vc.visual, mask, &attrs);
    HWND h = to_hwnd(w);
    WindowRecord& r = g_windows[h];
    r.xid = w;
    r.parent = parent_rec ? spec.parent : 0;
    r.top_level = !parent_rec;
    r.proc = spec.proc;
    r.owner = spec.owner;
    r.x = spec.x;
    r.y = spec.y;
    r.width = spec.width;
    r.height = spec.height;
    r.gl_surface = spec.gl_capable;
    if (holds_size(r)) apply_size(r);

    if (r.top_level) {
        set_class(h, "Tobrenza");
        Atom protocols[] = {x::atom("WM_DELETE_WINDOW")};
        XSetWMProtocols(d, w, protocols, 1);
        long pid = getpid();
        XChangeProperty(d, w, x::atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&pid), 1);
        set_normal_hints(r);
        set_caption(h, spec.caption);
    }
    apply_cursor(h);
    return h;
}

void* window_owner(HWND h) {
    WindowRecord* r = find_record(h);
    return r ? r->owner : nullptr;
}

void clear_window_owner(HWND h) {
    if (WindowRecord* r = find_record(h)) r->owner = nullptr;
}

bool is_our_window(HWND h) {
    return find_record(h) != nullptr;
}

HWND top_level_of(HWND h) {
    for (WindowRecord* r = find_record(h); r; r = find_record(r->parent)) {
        if (r->top_level) return h;
        h = r->parent;
    }
    return 0;
}

void move_window(HWND h, int x, int y, int width, int height) {
    WindowRecord* r = find_record(h);
    if (!r) return;
    width = std::max(0, width);
    height = std::max(0, height);
    if (r->x == x && r->y == y && r->width == width && r->height == height) return;
    r->x = x;
    r->y = y;
    r->width = width;
    r->height = height;
    // Size notices about requests older than this one are stale when they arrive.
    r->configured_at = NextRequest(x::display());
    apply_size(*r);
    if (r->top_level) set_normal_hints(*r);
    apply_mapping(*r);
}

void show_window(HWND h, bool visible) {
    WindowRecord* r = find_record(h);
    if (!r) return;
    r->wants_visible = visible;
    apply_mapping(*r);
}

void set_caption(HWND h, const std::string& caption) {
    WindowRecord* r = find_record(h);
    if (!r) return;
    Display* d = x::display();
    // WM_NAME in the encoding that ICCCM allows, _NET_WM_NAME in UTF-8.
    char* text = const_cast<char*>(caption.c_str());
    XTextProperty name{};
    if (Xutf8TextListToTextProperty(d, &text, 1, XStdICCTextStyle, &name) >= Success) {
        XSetWMName(d, r->xid, &name);
        XFree(name.value);
    }
    XChangeProperty(d, r->xid, x::atom("_NET_WM_NAME"), x::atom("UTF8_STRING"), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(caption.data()),
                    static_cast<int>(caption.size()));
}

void set_class(HWND h, const char* kind) {
    WindowRecord* r = find_record(h);
    if (!r) return;
    XClassHint cls{const_cast<char*>("tobrenza"), const_cast<char*>(kind)};
    XSetClassHint(x::display(), r->xid, &cls);
}

void raise_window(HWND h) {
    if (WindowRecord* r = find_record(h)) XRaiseWindow(x::display(), r->xid);
}

void set_skip_taskbar(HWND h, bool skip) {
    change_net_state(h, "_NET_WM_STATE_SKIP_TASKBAR", skip);
    change_net_state(h, "_NET_WM_STATE_SKIP_PAGER", skip);
}

void set_above(HWND h, bool above) {
    change_net_state(h, "_NET_WM_STATE_ABOVE", above);
}

void set_fullscreen(HWND h, bool fullscreen) {
    change_net_state(h, "_NET_WM_STATE_FULLSCREEN", fullscreen);
}

void set_frame(HWND h, const FrameStyle& style) {
    WindowRecord* r = find_record(h);
    if (!r) return;
    r->framed = style.decorated;
    // _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
    constexpr long kFunctions = 1, kDecorations = 2;
    constexpr long kResize = 2, kMove = 4, kMinimize = 8, kMaximize = 16, kClose = 32;
    constexpr long kBorder = 2, kResizeHandle = 4, kTitle = 8, kMenu = 16, kMinButton = 32;
    constexpr long kMaxButton = 64;
    long hints[5] = {kDecorations, 0, 0, 0, 0};
    if (style.decorated) {
        hints[0] |= kFunctions;
        hints[1] = kMove | kClose | (style.resizable ? kResize : 0) |
                   (style.minimize ? kMinimize : 0) | (style.maximize ? kMaximize : 0);
        hints[2] = kBorder | kTitle | kMenu | (style.resizable ? kResizeHandle : 0) |
                   (style.minimize ? kMinButton : 0) | (style.maximize ? kMaxButton : 0);
    }
    XChangeProperty(x::display(), r->xid, x::atom("_MOTIF_WM_HINTS"), x::atom("_MOTIF_WM_HINTS"),
                    32, PropModeReplace, reinterpret_cast<unsigned char*>(hints), 5);
}

void set_fixed_size(HWND h) {
    WindowRecord* r = find_record(h);
    if (!r) return;
    r->fixed_size = true;
    set_normal_hints(*r);
}

void keep_exact_place(HWND h) {
    WindowRecord* r = find_record(h);
    if (!r) return;
    r->exact_place = true;
    set_normal_hints(*r);
}

bool is_framed(HWND h) {
    WindowRecord* r = find_record(h);
    return r && r->framed;
}

void set_icon(HWND h, int width, int height, const std::uint8_t* rgb) {
    WindowRecord* r = find_record(h);
    if (!r) return;
    std::vector<unsigned long> data;
    data.reserve(2 + static_cast<size_t>(width) * height);
    data.push_back(static_cast<unsigned long>(width));
    data.push_back(static_cast<unsigned long>(height));
    for (int i = 0; i < width * height; ++i) {
        const std::uint8_t* p = rgb + 3 * i;
        data.push_back(0xFF000000UL | (static_cast<unsigned long>(p[0]) << 16) |
                       (static_cast<unsigned long>(p[1]) << 8) | p[2]);
    }
    XChangeProperty(x::display(), r->xid, x::atom("_NET_WM_ICON"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
}

LRESULT send_message(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    WindowRecord* r = find_record(h);
    if (!r || !r->proc) return 0;
    return r->proc(h, msg, wp, lp);
}

void forget_window(HWND h) {
    std::vector<HWND> children;
    for (auto& [id, rec] : g_windows)
        if (rec.parent == h) children.push_back(id);
    for (HWND c : children) forget_window(c);
    WindowRecord* r = find_record(h);
    if (!r) return;
    send_message(h, WM_DESTROY, 0, 0);
    g_windows.erase(h);
}

void for_each_window_id(void (*f)(HWND, void*), void* ctx) {
    std::vector<HWND> ids;
    for (auto& [id, rec] : g_windows) ids.push_back(id);
    for (HWND id : ids) f(id, ctx);
}

} // namespace platform::win

using namespace platform;
using namespace platform::win;

LONG_PTR SetWindowLongA(HWND h, int index, LONG_PTR value) {
    WindowRecord* r = find_record(h);
    if (!r || index != GWL_WNDPROC) return 0;
    LONG_PTR old = reinterpret_cast<LONG_PTR>(r->proc);
    r->proc = reinterpret_cast<WNDPROC>(value);
    return old;
}

LRESULT CallWindowProcA(LONG_PTR proc, HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    if (!proc) return 0;
    return reinterpret_cast<WNDPROC>(proc)(h, msg, wp, lp);
}

LRESULT SendMessageA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
    return send_message(h, msg, wp, lp);
}

HWND SetParent(HWND child, HWND new_parent) {
    WindowRecord* r = find_record(child);
    if (!r) return 0;
    HWND old = r->parent;
    Window target = new_parent ? to_xid(new_parent) : x::root();
    x::ErrorTrap trap;
    XReparentWindow(x::display(), r->xid, target, r->x, r->y);
    if (trap.failed()) return 0;
    r->parent = new_parent;
    // A window lent to another program's window keeps its record; it is a child now.
    r->top_level = new_parent == 0;
    if (r->size_held) apply_size(*r);
    r->map_pending = false;
    if (r->x_mapped) XMapWindow(x::display(), r->xid);
    return old;
}

BOOL GetClientRect(HWND h, RECT* rect) {
    if (!h || !rect) return FALSE;
    x::ErrorTrap trap;
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(x::display(), to_xid(h), &attrs) || trap.failed()) return FALSE;
    WindowRecord* r = find_record(h);
    rect->left = 0;
    rect->top = 0;
    // Our own zero-sized windows are 1×1 on the X side.
    rect->right = r ? r->width : attrs.width;
    rect->bottom = r ? r->height : attrs.height;
    return TRUE;
}

BOOL IsWindow(HWND h) {
    if (!h) return FALSE;
    x::ErrorTrap trap;
    XWindowAttributes attrs;
    return XGetWindowAttributes(x::display(), to_xid(h), &attrs) && !trap.failed() ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND h, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
    WindowRecord* r = find_record(h);
    if (!r) return FALSE;
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
        int nx = (flags & SWP_NOMOVE) ? r->x : x;
        int ny = (flags & SWP_NOMOVE) ? r->y : y;
        int nw = (flags & SWP_NOSIZE) ? r->width : cx;
        int nh = (flags & SWP_NOSIZE) ? r->height : cy;
        move_window(h, nx, ny, nw, nh);
    }
    if (insert_after == HWND_TOPMOST) {
        set_above(h, true);
        raise_window(h);
    }
    if (flags & SWP_SHOWWINDOW) show_window(h, true);
    XFlush(x::display());
    return TRUE;
}

BOOL DestroyWindow(HWND h) {
    WindowRecord* r = find_record(h);
    if (!r) return FALSE;
    Window xid = r->xid;
    forget_window(h);
    XDestroyWindow(x::display(), xid);
    return TRUE;
}
