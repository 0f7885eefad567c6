#include "platform/win/message_loop.h"

#include "platform/win/timers.h"
#include "platform/win/update_region.h"
#include "platform/win/user32.h"
#include "platform/win/window.h"
#include "platform/win/window_table.h"

#include <algorithm>
#include <cstring>
#include <poll.h>
#include <utility>

namespace platform::win {
namespace {

std::function<void(HWND)> g_focus_listener;
unsigned g_key_state = 0; // modifiers of the key message being handled

LPARAM point_param(int x, int y) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                               static_cast<std::uint32_t>(x & 0xFFFF));
}

WORD mouse_key_state(unsigned state) {
    WORD s = 0;
    if (state & Button1Mask) s |= MK_LBUTTON;
    if (state & Button2Mask) s |= MK_MBUTTON;
    if (state & Button3Mask) s |= MK_RBUTTON;
    if (state & ShiftMask) s |= MK_SHIFT;
    if (state & ControlMask) s |= MK_CONTROL;
    return s;
}

// Keys and the wheel go to the window that holds the keyboard focus, as on the window
// system we stand in for; the window the X event names serves when the focus is elsewhere.
HWND keyboard_target(HWND event_window) {
    HWND focus = GetFocus();
    return focus ? focus : event_window;
}

// The keysym of a key as the window system we stand in for sees it: the unshifted symbol,
// but for the keypad, whose keys follow Num Lock (digits with it, movement keys without).
KeySym key_symbol(XKeyEvent& key) {
    KeySym plain = XLookupKeysym(&key, 0);
    if (!IsKeypadKey(plain) && !IsMiscFunctionKey(plain) && !IsCursorKey(plain)) return plain;
    KeySym with_modifiers = NoSymbol;
    char text[8];
    XLookupString(&key, text, sizeof text, &with_modifiers, nullptr);
    explicit_bzero(text, sizeof text); // a keypad digit, perhaps of a password
    return IsKeypadKey(with_modifiers) || IsCursorKey(with_modifiers) ||
                   IsMiscFunctionKey(with_modifiers)
               ? with_modifiers
               : plain;
}

// A key that types a printable character also sends it, after its key-down, as the window
// system we stand in for does. Ctrl and Alt combinations type nothing.
void send_character(HWND target, XKeyEvent& key) {
    if (key.state & (ControlMask | Mod1Mask)) return;
    KeySym sym = NoSymbol;
    char text[8];
    XLookupString(&key, text, sizeof text, &sym, nullptr);
    explicit_bzero(text, sizeof text); // it may hold a character of a password
    if (char32_t c = character_of(sym)) send_message(target, WM_CHAR, static_cast<WPARAM>(c), 1);
}

// Replaces the move `e` with the latest of the moves of its window that come right after it
// in the queue.
void take_following_moves(XEvent& e) {
    Display* d = e.xany.display;
    XEvent next;
    while (XEventsQueued(d, QueuedAfterReading) > 0) {
        XPeekEvent(d, &next);
        if (next.type != MotionNotify || next.xany.window != e.xany.window) return;
        XNextEvent(d, &e);
    }
}

void translate(XEvent& e) {
    HWND h = to_hwnd(e.xany.window);
    switch (e.type) {
    case KeyPress:
    case KeyRelease: {
        // A handler may run a nested loop: the outer message's state comes back after it.
        struct KeyState {
            unsigned outer;
            ~KeyState() { g_key_state = outer; }
        } key_state{std::exchange(g_key_state, e.xkey.state)};
        HWND target = keyboard_target(h);
        int vk = virtual_key_of(key_symbol(e.xkey), e.xkey.keycode);
        // Alt+F4 closes a framed window through its system menu, as a window manager would.
        if (vk == VK_F4 && (e.xkey.state & Mod1Mask)) {
            HWND top = top_level_of(target);
            if (is_framed(top)) {
                if (e.type == KeyPress) send_message(top, WM_CLOSE, 0, 0);
                return;
            }
        }
        send_message(target, e.type == KeyPress ? WM_KEYDOWN : WM_KEYUP, vk, 1);
        if (e.type == KeyPress) send_character(target, e.xkey);
        return;
    }
    case MotionNotify:
        // Like the window system we stand in for, a burst of moves becomes its latest one;
        // only moves that follow each other merge, so no move overtakes other input.
        take_following_moves(e);
        send_message(h, WM_MOUSEMOVE, mouse_key_state(e.xmotion.state),
                     point_param(e.xmotion.x, e.xmotion.y));
        return;
    case ButtonPress:
        if (e.xbutton.button == Button4 || e.xbutton.button == Button5) {
            int delta = e.xbutton.button == Button4 ? WHEEL_DELTA : -WHEEL_DELTA;
            auto wp = static_cast<WPARAM>((static_cast<std::uint32_t>(delta) << 16) |
                                          mouse_key_state(e.xbutton.state));
            send_message(keyboard_target(h), WM_MOUSEWHEEL, wp,
                         point_param(e.xbutton.x_root, e.xbutton.y_root));
        } else if (e.xbutton.button == Button1) {
            send_message(h, WM_LBUTTONDOWN, mouse_key_state(e.xbutton.state),
                         point_param(e.xbutton.x, e.xbutton.y));
        }
        return;
    case ButtonRelease:
        if (e.xbutton.button == Button1)
            send_message(h, WM_LBUTTONUP, mouse_key_state(e.xbutton.state),
                         point_param(e.xbutton.x, e.xbutton.y));
        return;
    case Expose: {
        add_to_update_region(h, e.xexpose);
        if (e.xexpose.count != 0) return;
        WindowRecord* r = find_record(h);
        // A top-level window that could not take the focus when mapped takes it now.
        if (r && r->top_level && !r->took_focus) on_top_level_mapped(h);
        // A whole frame put on the window after the damage was done (as when a window is
        // drawn as it is first shown) has repainted it already: nothing is left to paint.
        if (r && e.xexpose.serial < r->frame_shown_at) {
            discard_update_region(h);
            return;
        }
        paint_update_region(h);
        return;
    }
    case ConfigureNotify: {
        WindowRecord* r = find_record(h);
        if (!r || !r->top_level || r->size_held || e.xconfigure.window != r->xid) return;
        // A notice about a size that we have asked to change since is stale.
        if (!e.xconfigure.send_event && e.xconfigure.serial < r->configured_at) return;
        // The window manager may give a top-level window another size than asked for.
        if (e.xconfigure.width != std::max(1, r->width) ||
            e.xconfigure.height != std::max(1, r->height)) {
            r->width = e.xconfigure.width;
            r->height = e.xconfigure.height;
            send_message(h, WM_SIZE, 0, point_param(r->width, r->height));
        }
        return;
    }
    case MapNotify:
        if (WindowRecord* r = find_record(h); r && r->top_level) on_top_level_mapped(h);
        return;
    case ClientMessage:
        if (e.xclient.message_type == x::atom("WM_PROTOCOLS") &&
            static_cast<Atom>(e.xclient.data.l[0]) == x::atom("WM_DELETE_WINDOW"))
            send_message(h, WM_CLOSE, 0, 0);
        return;
    case DestroyNotify:
        if (e.xdestroywindow.window == e.xdestroywindow.event) forget_window(h);
        return;
    case FocusIn:
        if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab) return;
        if (on_focus_in(h, e.xfocus.detail) && is_our_window(h) && g_focus_listener)
            g_focus_listener(h);
        return;
    default:
        return;
    }
}

} // namespace

bool shift_held() {
    return (g_key_state & ShiftMask) != 0;
}

void set_focus_listener(std::function<void(HWND)> listener) {
    g_focus_listener = std::move(listener);
}

void pump_messages(std::chrono::milliseconds max_wait) {
    Display* d = x::display();
    map_shown_windows();
    // What was queued when the pump began, so that timers get their turn between bursts.
    int queued = XPending(d);
    bool handled = queued > 0;
    for (int i = 0; i < queued && XEventsQueued(d, QueuedAlready) > 0; ++i) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == FocusIn || e.type == FocusOut) forget_input_focus();
        translate(e);
    }
    TimerRun timers = run_due_timers();
    // Whatever was handled may have ended the loop's purpose: let the caller look first.
    if (handled || timers.ticked || XEventsQueued(d, QueuedAfterFlush)) return;
    // Wait to the nanosecond, so that the timers keep their beat.
    auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(max_wait);
    if (timers.next)
        wait = std::min(wait, std::chrono::ceil<std::chrono::nanoseconds>(*timers.next));
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    timespec timeout{static_cast<time_t>(seconds.count()),
                     static_cast<long>((wait - seconds).count())};
    pollfd pfd{ConnectionNumber(d), POLLIN, 0};
    ppoll(&pfd, 1, &timeout, nullptr);
}

void run_message_loop(const std::function<bool()>& done) {
    while (!done()) pump_messages(std::chrono::milliseconds(1000));
}

} // namespace platform::win
