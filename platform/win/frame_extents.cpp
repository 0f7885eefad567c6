// The frame that a window manager puts around a top-level window, as it reports it in
// _NET_FRAME_EXTENTS. Before the window is first shown the window manager has no frame for
// it yet; it is asked for its estimate with _NET_REQUEST_FRAME_EXTENTS.
#include "platform/win/window.h"

#include "platform/win/window_table.h"

#include <algorithm>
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
    x::ErrorTrap trap;
    auto atoms = x::long_property(x::root(), x::atom("_NET_SUPPORTED"), XA_ATOM, 4096);
    const auto wanted = static_cast<long>(x::atom(name));
    return atoms && std::find(atoms->begin(), atoms->end(), wanted) != atoms->end();
}

std::optional<FrameExtents> reported_extents(Window w) {
    x::ErrorTrap trap;
    auto v = x::long_property(w, x::atom("_NET_FRAME_EXTENTS"), XA_CARDINAL, 4);
    if (!v || v->size() != 4) return std::nullopt;
    // Left, right, top, bottom.
    return FrameExtents{static_cast<int>((*v)[0]), static_cast<int>((*v)[1]),
                        static_cast<int>((*v)[2]), static_cast<int>((*v)[3])};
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
