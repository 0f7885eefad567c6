// The window table of the process: every window of ours, its procedure and its owner.
// The forms toolkit builds its controls on these calls; the Windows-shaped functions that
// the program calls are in user32.h.
#pragma once

#include "platform/win/types.h"

#include <cstdint>
#include <optional>
#include <string>

namespace platform::win {

struct WindowSpec {
    HWND parent = 0; // 0: a top-level window
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
    std::string caption;                     // top-level windows only
    std::optional<std::uint32_t> background; // 0xRRGGBB; none leaves the contents alone
    bool gl_capable = false;                 // created with a visual that GLX can draw on
    WNDPROC proc = nullptr;
    void* owner = nullptr; // the control or form that the default procedure serves
};

HWND create_window(const WindowSpec& spec);
void* window_owner(HWND h);
void clear_window_owner(HWND h);
bool is_our_window(HWND h);
// Our top-level window that contains h (h itself for a top-level window); 0 when none.
HWND top_level_of(HWND h);

// Places and sizes a window in pixels of its parent. A zero width or height hides it
// from the screen, since X has no empty windows.
void move_window(HWND h, int x, int y, int width, int height);
void show_window(HWND h, bool visible);
void set_caption(HWND h, const std::string& caption);
// The class part of WM_CLASS: what kind of window it is.
void set_class(HWND h, const char* kind);
void raise_window(HWND h);

// Window-manager hints of a top-level window.
void set_skip_taskbar(HWND h, bool skip);
void set_above(HWND h, bool above);
void set_fullscreen(HWND h, bool fullscreen);
struct FrameStyle {
    bool decorated = true; // a title bar, a thin frame, a system menu and a close button
    bool resizable = true;
    bool minimize = true;
    bool maximize = true;
};
void set_frame(HWND h, const FrameStyle& style);
bool is_framed(HWND h);
// Keeps the window at its present size: the user cannot resize it.
void set_fixed_size(HWND h);
// Asks the window manager to leave the window's own area where it is placed and to put its
// frame around it.
void keep_exact_place(HWND h);
// The window manager's frame around a top-level window, in pixels on each side, as the window
// manager reports it; before the window is first shown the window manager is asked for it.
// All zero where no window manager runs or it reports no frame.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};
FrameExtents frame_extents(HWND h);
// The part of the screen that windows may take, in root pixels: the work area that a window
// manager gives for the current desktop (_NET_WORKAREA), within the screen; the whole screen
// where no window manager says.
RECT work_area();
void set_icon(HWND h, int width, int height, const std::uint8_t* rgb);

// Before a modal window of ours closes, the window that had the focus before it takes the
// focus back, as the window system we stand in for gives it back to the modal window's owner;
// the focus so never falls to the root in between. A focus that another program holds stays
// there.
void return_focus(HWND h);

// The procedure of a window, and a message sent straight to it.
LRESULT send_message(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// Called by the message loop when X tells that a window of ours is gone.
void forget_window(HWND h);

// Every window of ours, for process-wide changes such as the cursor.
template <typename F> void for_each_window(F&& f);
void for_each_window_id(void (*f)(HWND, void*), void* ctx);
template <typename F> void for_each_window(F&& f) {
    for_each_window_id([](HWND h, void* c) { (*static_cast<F*>(c))(h); }, &f);
}

} // namespace platform::win
