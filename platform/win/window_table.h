// The record that the platform keeps of each window of ours (internal to platform/).
#pragma once

#include "platform/win/types.h"
#include "platform/win/x11.h"

#include <set>
#include <string>

namespace platform::win {

struct WindowRecord {
    Window xid = 0;
    HWND parent = 0; // our logical parent; 0 for a top-level window
    bool top_level = false;
    WNDPROC proc = nullptr;
    void* owner = nullptr;
    int x = 0, y = 0, width = 0, height = 0; // logical place and size, in pixels
    bool wants_visible = false;
    bool x_mapped = false;            // whether we asked X to map it
    bool map_pending = false;         // a top-level window mapped when the program next waits
    bool map_sent = false;            // a top-level window that X has been asked to map
    bool ever_mapped = false;         // a top-level window that has been shown at least once
    bool took_focus = false;          // a top-level window takes the focus once, when first shown
    unsigned long configured_at = 0;  // serial of our last move or resize of the window
    unsigned long frame_shown_at = 0; // serial at which a whole OpenGL frame was last put on it
    std::set<std::string> net_state;  // _NET_WM_STATE atoms of a top-level window
    bool framed = false;              // has a title bar and a system menu
    bool fixed_size = false;          // the user cannot resize it
    bool exact_place = false;         // its own area stays where placed, the frame around it
    bool gl_surface = false;          // made with a visual that OpenGL draws on
    bool size_held = false;           // kept at 1×1 in X until its top-level window is shown
};

WindowRecord* find_record(HWND h);
inline HWND to_hwnd(Window w) {
    return static_cast<HWND>(static_cast<std::uint32_t>(w));
}
inline Window to_xid(HWND h) {
    return static_cast<Window>(static_cast<std::uint32_t>(h));
}

// Maps the top-level windows shown since the program last waited for messages.
void map_shown_windows();

// Whether a window manager runs on the display.
bool window_manager_running();

// Cursor and focus hooks that window creation and the message loop call.
void apply_cursor(HWND h);
void on_top_level_mapped(HWND h);
// A FocusIn on a window of ours; answers whether it gave the focus to that window.
bool on_focus_in(HWND h, int detail);
// The message loop has taken a focus event off the queue: the focus may have moved.
void forget_input_focus();

} // namespace platform::win
