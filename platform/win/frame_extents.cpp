// The frame that a window manager puts around a top-level window, as it reports it in
// _NET_FRAME_EXTENTS. Before the window is first shown the window manager has no frame for
// it yet; it is asked for its estimate with _NET_REQUEST_FRAME_EXTENTS.
#include "platform/win/window.h"

#include "platform/win/window_table.h"

#include <chrono>
#include <optional>
#include <poll.h>

namespace platform::win {
namespace {

// How long the window manager is given to answer. It answers at once; only a window manager
// that is stuck is waited for this long, and the window is then placed as if it had no frame.
constexpr std::chrono::milliseconds kAnswerBound{1000};

// The atoms that the window manager lists in _NET_SUPPORTED include `name`.
bool window_manager_supports(const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    x::ErrorTrap trap;
    XGetWindowProperty(x::display(), x::root(), x::atom("_NET_SUPPORTED"), 0, 4096, False, XA_ATOM,
                       &type, &format, &count, &after, &data);
    bool found = false;
    if (data && type == XA_ATOM && format == 32) {
        const Atom wanted = x::atom(name);
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    }
    if (data) XFree(data);
    return found;
}

std::optional<FrameExtents> reported_extents(Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    x::ErrorTrap trap;
    XGetWindowProperty(x::display(), w, x::atom("_NET_FRAME_EXTENTS"), 0, 4, False, XA_CARDINAL,
                       &type, &format, &count, &after, &data);
    std::optional<FrameExtents> extents;
    if (data && type == XA_CARDINAL && format == 32 && count == 4) {
        // Format-32 data comes as longs: left, right, top, bottom.
        const auto* v = reinterpret_cast<const long*>(data);
        extents = FrameExtents{static_cast<int>(v[0]), static_cast<int>(v[1]),
                               static_cast<int>(v[2]), static_cast<int>(v[3])};
    }
    if (data) XFree(data);
    return extents;
}

struct Watched {
    Window window;
    Atom property;
};

Bool is_extents_notice(Display*, XEvent* e, XPointer arg) {
    const auto* w = reinterpret_cast<const Watched*>(arg);
    return e->type == PropertyNotify && e->xproperty.window == w->window &&
           e->xproperty.atom == w->property;
}

void request_extents(Window w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = x::atom("_NET_REQUEST_FRAME_EXTENTS");
    e.xclient.format = 32;
    XSendEvent(x::display(), x::root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &e);
}

// Waits for the window manager to set the property, leaving every other event queued for
// the message loop.
void wait_for_extents(Window w) {
    Display* d = x::display();
    Watched watched{w, x::atom("_NET_FRAME_EXTENTS")};
    auto deadline = std::chrono::steady_clock::now() + kAnswerBound;
    XEvent e;
    while (!XCheckIfEvent(d, &e, is_extents_notice, reinterpret_cast<XPointer>(&watched))) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return;
        pollfd pfd{ConnectionNumber(d), POLLIN, 0};
        poll(&pfd, 1, static_cast<int>(left.count()) + 1);
    }
}

} // namespace

FrameExtents frame_extents(HWND h) {
    WindowRecord* r = find_record(h);
    if (!r || !r->top_level || !window_manager_running()) return {};
    Display* d = x::display();
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(d, r->xid, &attrs)) return {};
    // Property changes are watched from before the first look, so that none is missed.
    XSelectInput(d, r->xid, attrs.your_event_mask | PropertyChangeMask);
    std::optional<FrameExtents> extents = reported_extents(r->xid);
    if (!extents && window_manager_supports("_NET_REQUEST_FRAME_EXTENTS")) {
        request_extents(r->xid);
        wait_for_extents(r->xid);
        extents = reported_extents(r->xid);
    }
    XSelectInput(d, r->xid, attrs.your_event_mask);
    return extents.value_or(FrameExtents{});
}

} // namespace platform::win
