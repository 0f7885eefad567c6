// A test's own X connection: finds windows, reads their state, sends input through XTEST and
// reads pixels back from the screen.
#pragma once

// GoogleTest first: Xlib defines macros named None and Bool that would break its headers.
// (testing::Bool() stays unusable after this; write testing::Values(false, true).)
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/wait.h"

namespace testsupport {

class XvfbServer;

struct RGB {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const RGB&, const RGB&) = default;
};

// Largest difference over the three channels.
int colour_distance(RGB a, RGB b);
std::string to_string(RGB c); // "#rrggbb"

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Pixels read from the screen, 3 bytes (r, g, b) per pixel, rows top to bottom.
struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;

    RGB pixel(int x, int y) const;
    Rect bounds() const { return {0, 0, w, h}; }
    // Mean colour of `r` (image coordinates; clipped to the image).
    RGB mean(Rect r) const;
    RGB mean() const { return mean(bounds()); }
    // True when every pixel of `r` is within `tolerance` (per channel) of the rectangle's mean.
    bool is_uniform(Rect r, int tolerance = 0) const;
    bool is_uniform(int tolerance = 0) const { return is_uniform(bounds(), tolerance); }
    // Number of pixels in `r` farther than `tolerance` from `c`.
    long count_unlike(Rect r, RGB c, int tolerance = 0) const;
    // Binary PPM (P6); throws on I/O failure.
    void save_ppm(const std::string& path) const;
};

struct XErrorRecord {
    int error_code = 0;
    int request_code = 0;
    int minor_code = 0;
    unsigned long resource_id = 0;
    std::string text;
};

struct WmClass {
    std::string instance;
    std::string class_name;
};

enum class Wheel { up, down };

// One connection to an X display. Protocol errors never end the process: they are recorded
// (errors()) and calls that could not complete report that in their result. Not thread-safe:
// use each XClient from one thread.
class XClient {
  public:
    explicit XClient(const std::string& display_name);
    explicit XClient(const XvfbServer& server);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    Display* display() const { return dpy_; }
    Window root() const { return root_; }
    int screen_width() const;
    int screen_height() const;
    void sync();
    Atom atom(const std::string& name) const;
    std::string atom_name(Atom a) const;
    bool has_extension(const std::string& name) const;
    // False once the connection to the server is lost; every later call then fails softly.
    bool connected() const;

    // Protocol errors seen on this connection (outside calls that expect them).
    std::vector<XErrorRecord> errors() const;
    void clear_errors();

    // --- finding windows ---
    // Every window in the tree whose WM_NAME or _NET_WM_NAME equals `caption`, mapped or not,
    // however deep (a reparenting window manager puts frames above client windows).
    std::vector<Window> find_window_by_caption(const std::string& caption);
    // Polls until at least one window has `caption`; empty on timeout.
    std::vector<Window> wait_for_window(const std::string& caption,
                                        std::chrono::milliseconds timeout = kPatience);
    // Polls until no window has `caption`.
    bool wait_until_gone(const std::string& caption, std::chrono::milliseconds timeout = kPatience);
    bool wait_until_gone(Window w, std::chrono::milliseconds timeout = kPatience);
    // Client windows: found from the root down, a window with WM_STATE, WM_NAME or
    // _NET_WM_NAME is taken (and not descended into); other windows (frames) are searched.
    std::vector<Window> top_level_windows();
    // _NET_WM_NAME if set, else WM_NAME.
    std::optional<std::string> caption(Window w);

    // --- window facts ---
    bool window_exists(Window w);
    // Position of the window's origin in root coordinates (inside its border) and its size.
    std::optional<Rect> geometry(Window w);
    // Width and height of the window's own area.
    std::optional<std::pair<int, int>> client_area(Window w);
    // IsUnmapped, IsUnviewable or IsViewable; nullopt if the window is gone.
    std::optional<int> map_state(Window w);
    bool is_viewable(Window w);
    bool wait_viewable(Window w, std::chrono::milliseconds timeout = kPatience);
    std::optional<Window> parent(Window w);
    std::vector<Window> children(Window w); // bottom to top
    bool override_redirect(Window w);
    std::vector<std::string> net_wm_state(Window w); // e.g. "_NET_WM_STATE_FULLSCREEN"
    bool has_net_wm_state(Window w, const std::string& state);
    std::optional<WmClass> wm_class(Window w);
    // The decorations field of _MOTIF_WM_HINTS, when the hints say it is set.
    std::optional<long> motif_decorations(Window w);
    // Raw property reads; nullopt when the property is absent (or of an unsuitable format).
    std::optional<std::string> property_string(Window w, const std::string& name);
    std::optional<std::vector<std::string>> property_atoms(Window w, const std::string& name);
    std::optional<std::vector<long>> property_cardinals(Window w, const std::string& name);
    // The property's type as an atom name, nullopt if absent.
    std::optional<std::string> property_type(Window w, const std::string& name);
    // Sets the Xft.dpi resource of the display, which programs read when they connect.
    void set_dpi(int dpi);
    // The focus window of the screen as the server reports it (may be None or PointerRoot).
    Window focused_window();
    void set_focus(Window w);

    // --- input through XTEST (each call ends with XSync) ---
    // Press and release; Shift is held around it when the keysym is on a key's shifted level.
    // Throws std::invalid_argument for a keysym that is not in the keyboard map.
    void press_key(KeySym sym);
    // Puts `symbols` (unshifted first) on the key with X keycode `code`.
    void set_key_symbols(unsigned code, const std::vector<KeySym>& symbols);
    // Press and release of the key with X keycode `code`, whatever the keyboard map puts on it.
    void press_keycode(unsigned code);
    void key_down(KeySym sym);
    void key_up(KeySym sym);
    void move_pointer(int x, int y);
    void move_pointer_relative(int dx, int dy);
    void button_down(unsigned button);
    void button_up(unsigned button);
    void click(unsigned button = Button1);
    void wheel(Wheel direction, int count = 1);
    std::pair<int, int> pointer_position();

    // --- screen ---
    // Reads a rectangle of the root window (what is on screen); throws if it is off-screen.
    Image grab(int x, int y, int w, int h);
    Image grab(Rect r) { return grab(r.x, r.y, r.w, r.h); }
    Image grab_screen() { return grab(0, 0, screen_width(), screen_height()); }
    RGB mean_colour(Rect r) { return grab(r).mean(); }
    // The window's area once it and each of its child windows show more than one colour and
    // two reads in a row agree: a window of parts that has painted them all. Fails the test
    // (and answers the last read) when that does not come within `timeout`.
    Image painted(Window w, std::chrono::milliseconds timeout = kPatience);
    // True when every pixel of the current cursor image is fully transparent.
    bool cursor_is_blank();

    // --- windows owned by the test ---
    // A plain window with a caption, WM_DELETE_WINDOW in WM_PROTOCOLS and an explicit
    // position; selects structure, focus, key and button events. When `map` is true, waits
    // until it is viewable.
    Window create_window(int x, int y, int w, int h, const std::string& caption, bool map = true);
    void destroy_window(Window w);
    // With `wait`, throws when the window is not viewable within 5 s.
    void map_window(Window w, bool wait = true);
    void unmap_window(Window w);
    void resize_window(Window w, int width, int height);
    void move_window(Window w, int x, int y);
    // Sets the window's background to `c` and repaints it.
    void fill_window(Window w, RGB c);
    void set_caption(Window w, const std::string& caption);
    // Asks `target` to close the way a window manager does: a WM_PROTOCOLS client message
    // carrying WM_DELETE_WINDOW.
    void send_wm_delete(Window target);

    // --- events on this connection ---
    // The next event matching `pred` (others are dropped), or nullopt after `timeout`.
    std::optional<XEvent> wait_for_event(const std::function<bool(const XEvent&)>& pred,
                                         std::chrono::milliseconds timeout = kPatience);
    std::optional<XEvent> wait_for_event_type(Window w, int type,
                                              std::chrono::milliseconds timeout = kPatience);
    void drain_events();

  private:
    KeyCode keycode_for(KeySym sym, bool& needs_shift);
    void walk(Window w, const std::function<bool(Window)>& visit);
    std::optional<std::vector<unsigned char>> read_property(Window w, Atom property, Atom& type,
                                                            int& format, unsigned long& count);
    void require_xtest();

    Display* dpy_ = nullptr;
    Window root_ = 0;
    bool xtest_checked_ = false;
};

} // namespace testsupport
