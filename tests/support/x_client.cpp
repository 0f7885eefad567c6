/*
 * Provides a test-side X11 client that opens a display and reads window properties and the window
 * tree, injects keyboard and pointer input through XTEST, captures screen pixels as packed RGB
 * images, creates and manipulates its own windows and waits for events. A process-wide Xlib error
 * handler files protocol errors under their connection in a mutex-guarded map from Display* to
 * per-connection state. The constructor adds the entry and the destructor removes it. ErrorTrap
 * suspends that recording around requests expected to fail, such as queries on windows that may
 * have vanished, so those calls report failure through their results instead. Most mutating
 * methods end with XSync, so the server has handled the request before they return.
 */
#include "tests/support/x_client.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <stdexcept>

#include "tests/support/xvfb.h"

namespace testsupport {

// ---------------------------------------------------------------------------------------------
// Colours and images

int colour_distance(RGB a, RGB b) {
    // The distance is the largest single-channel difference, not a sum: #102030 against #152025
    // gives max(5, 0, 5) = 5.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

std::string to_string(RGB c) {
    char text[8];
    // Eight bytes hold '#', six hex digits and the terminator; {255, 0, 16} becomes "#ff0010".
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

namespace {
Rect clip(Rect r, int w, int h) {
    // Intersects r with the image area [0,w)×[0,h), clamping width and height to zero when nothing
    // overlaps. Example: r={-5,2,10,4} on an 8×3 image gives x0=0, y0=2, x1=5, y1=3, so {0,2,5,1}.
    int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    int x1 = std::min(r.x + r.w, w), y1 = std::min(r.y + r.h, h);
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}
} // namespace

RGB Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h)
        throw std::out_of_range("pixel (" + std::to_string(x) + "," + std::to_string(y) +
                                ") outside a " + std::to_string(w) + "x" + std::to_string(h) +
                                " image");
    // Pixels are packed row-major at three bytes each; the size_t cast keeps y*w from overflowing
    // int on large images.
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    return {p[0], p[1], p[2]};
}

RGB Image::mean(Rect r) const {
    // Clipping first means a rectangle partly off the image averages only the overlapping pixels.
    r = clip(r, w, h);
    // An empty clipped area would make n zero and the division below undefined.
    if (r.w == 0 || r.h == 0) throw std::out_of_range("mean of an empty rectangle");
    uint64_t sum[3] = {0, 0, 0};
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            for (int c = 0; c < 3; ++c) sum[c] += p[c];
        }
    uint64_t n = static_cast<uint64_t>(r.w) * r.h;
    // Adding n/2 rounds to nearest: a channel sum of 5 over n=2 gives (5+1)/2 = 3.
    auto avg = [&](int c) { return static_cast<uint8_t>((sum[c] + n / 2) / n); };
    return {avg(0), avg(1), avg(2)};
}

long Image::count_unlike(Rect r, RGB c, int tolerance) const {
    // An empty clipped rectangle counts nothing and returns 0; each pixel goes through pixel(),
    // which checks bounds again.
    r = clip(r, w, h);
    long count = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
            if (colour_distance(pixel(x, y), c) > tolerance) ++count;
    return count;
}

bool Image::is_uniform(Rect r, int tolerance) const {
    // Compares every pixel with the rounded mean of the same rectangle, so an empty clipped
    // rectangle throws through mean().
    return count_unlike(r, mean(r), tolerance) == 0;
}

void Image::save_ppm(const std::string& path) const {
    std::ofstream out(path, std::ios::binary);
    // Writes a binary PPM: "P6", width, height and max value 255, followed by the raw bytes, whose
    // layout matches rgb exactly.
    out << "P6\n" << w << " " << h << "\n255\n";
    out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    // The stream state is checked once at the end, so a failure to open and a failure to write
    // both throw here.
    if (!out) throw std::runtime_error("cannot write " + path);
}

// ---------------------------------------------------------------------------------------------
// Error handling: one process-wide Xlib handler that files each error under its connection.

namespace {

struct ConnectionState {
    std::vector<XErrorRecord> errors;
    int trap_depth = 0; // > 0: errors are expected by the running call and not recorded
    // Set by the I/O error handlers; connected() reports false from then on.
    bool io_error = false;
};

std::mutex g_states_mutex;
// States are held by shared_ptr, so a state fetched under the lock stays alive for a handler or
// trap even after the destructor erases its entry.
std::map<Display*, std::shared_ptr<ConnectionState>> g_states;

// Copies the shared_ptr under the mutex; returns null for a Display that was never registered or
// has already been erased.
std::shared_ptr<ConnectionState> state_of(Display* d) {
    std::lock_guard lock(g_states_mutex);
    auto it = g_states.find(d);
    return it == g_states.end() ? nullptr : it->second;
}

int on_x_error(Display* d, XErrorEvent* e) {
    auto state = state_of(d);
    // Errors on unregistered connections, and errors raised while a trap is open, are dropped
    // rather than recorded.
    if (!state || state->trap_depth > 0) return 0;
    XErrorRecord record;
    record.error_code = e->error_code;
    record.request_code = e->request_code;
    record.minor_code = e->minor_code;
    record.resource_id = e->resourceid;
    char text[256] = {0};
    // The buffer is zeroed first, so the text is terminated even if nothing is written into it.
    XGetErrorText(d, e->error_code, text, sizeof text);
    record.text = text;
    state->errors.push_back(std::move(record));
    return 0;
}

int on_io_error(Display* d) {
    // Only marks the connection broken; the per-connection exit handler registered in the
    // constructor then takes the place of the default exit.
    if (auto state = state_of(d)) state->io_error = true;
    return 0;
}

// Returning (instead of exiting) leaves the connection marked broken: later calls fail.
void on_io_error_exit(Display* d, void*) {
    if (auto state = state_of(d)) state->io_error = true;
}

void install_handlers() {
    static std::once_flag once;
    // Xlib error handlers are process-wide, so they are installed once for every XClient and
    // thread.
    std::call_once(once, [] {
        XSetErrorHandler(on_x_error);
        XSetIOErrorHandler(on_io_error);
    });
}

// Keeps errors caused by the enclosed calls out of the recorded list (the calls report
// failure through their results instead), e.g. a window destroyed during a tree walk.
// Traps nest; only the outermost one synchronises, so a whole walk costs two extra round trips.
class ErrorTrap {
  public:
    // Holds the connection's state for the trap's whole life, so the depth counter outlives any
    // erase from the map.
    explicit ErrorTrap(Display* d) : dpy_(d), state_(state_of(d)) {
        // Errors of earlier requests belong to the recorded list.
        if (state_->trap_depth == 0) XSync(dpy_, False);
        ++state_->trap_depth;
    }
    ~ErrorTrap() {
        // Syncing while the depth is still 1 forces errors from the trapped requests to arrive
        // before the decrement, so they are dropped; without it they would be recorded later
        // against unrelated calls.
        if (state_->trap_depth == 1) XSync(dpy_, False);
        --state_->trap_depth;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

  private:
    Display* dpy_;
    std::shared_ptr<ConnectionState> state_;
};

std::string latin1_to_utf8(const std::string& in) {
    // Each byte of 0x80 or more becomes a two-byte sequence: 0xE9 gives 0xC0|3 = 0xC3 and
    // 0x80|0x29 = 0xA9.
    std::string out;
    for (unsigned char c : in) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}

bool is_ascii(const std::string& s) {
    // True for the empty string; any byte with the high bit set makes it false.
    return std::all_of(s.begin(), s.end(), [](char c) { return (c & 0x80) == 0; });
}

// Scales a channel extracted with `mask` to 0..255.
uint8_t channel(unsigned long pixel, unsigned long mask) {
    if (mask == 0) return 0;
    // The mask is shifted down to bit 0; wide channels keep their top 8 bits and narrow ones are
    // stretched. With the 5-bit mask 0xF800, the value 31 gives 255 and 16 gives 16*255/31 = 131.
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    unsigned long v = (pixel & mask) >> shift;
    if (bits >= 8) return static_cast<uint8_t>(v >> (bits - 8));
    return static_cast<uint8_t>(v * 255 / ((1ul << bits) - 1));
}

unsigned long pixel_value(RGB c, const Visual* v) {
    auto place = [](uint8_t value, unsigned long mask) -> unsigned long {
        if (mask == 0) return 0;
        int shift = std::countr_zero(mask);
        int bits = std::popcount(mask);
        // This is the inverse of channel(): with a 5-bit mask, 200 scales to 200*31/255 = 24, and
        // the masking drops any stray high bits.
        unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8)
                                         : value * ((1ul << bits) - 1) / 255;
        return (scaled << shift) & mask;
    };
    return place(c.r, v->red_mask) | place(c.g, v->green_mask) | place(c.b, v->blue_mask);
}

// Whether the visual's pixels index the cells of a colormap (an 8-bit screen) rather than
// hold their colour.
bool indexed(const Visual* v) {
    // Every class other than TrueColor and DirectColor counts, so the grey-scale and static
    // classes are treated as indexed too.
    return v->c_class != TrueColor && v->c_class != DirectColor;
}

// The colours of the default colormap's cells, for a visual whose pixels index them; empty
// for a visual whose pixels hold their colour.
std::vector<RGB> colormap_colours(Display* d, Visual* v) {
    if (!indexed(v)) return {};
    std::vector<XColor> cells(static_cast<size_t>(v->map_entries));
    // One request asks for every cell from 0 to map_entries-1; the 16-bit XColor channels keep
    // only their high byte.
    for (size_t i = 0; i < cells.size(); ++i) cells[i].pixel = i;
    XQueryColors(d, DefaultColormap(d, DefaultScreen(d)), cells.data(),
                 static_cast<int>(cells.size()));
    std::vector<RGB> colours;
    for (const XColor& c : cells)
        colours.push_back({static_cast<uint8_t>(c.red >> 8), static_cast<uint8_t>(c.green >> 8),
                           static_cast<uint8_t>(c.blue >> 8)});
    return colours;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Connection

XClient::XClient(const std::string& display_name) {
    // The handlers are in place before the connection opens, so they already cover its first
    // requests.
    install_handlers();
    dpy_ = XOpenDisplay(display_name.c_str());
    if (dpy_ == nullptr) throw std::runtime_error("cannot open X display " + display_name);
    {
        std::lock_guard lock(g_states_mutex);
        // Registration comes before any request this client makes, because on_x_error ignores
        // connections missing from the map.
        g_states[dpy_] = std::make_shared<ConnectionState>();
    }
    XSetIOErrorExitHandler(dpy_, on_io_error_exit, nullptr);
    root_ = DefaultRootWindow(dpy_);
}

XClient::XClient(const XvfbServer& server) : XClient(server.display_name()) {}

XClient::~XClient() {
    if (dpy_ == nullptr) return;
    // The display is closed before its entry is erased, so errors flushed while closing still find
    // their state.
    XCloseDisplay(dpy_);
    std::lock_guard lock(g_states_mutex);
    g_states.erase(dpy_);
}

int XClient::screen_width() const {
    return DisplayWidth(dpy_, DefaultScreen(dpy_));
}
int XClient::screen_height() const {
    return DisplayHeight(dpy_, DefaultScreen(dpy_));
}

void XClient::sync() {
    XSync(dpy_, False);
}

bool XClient::connected() const {
    auto state = state_of(dpy_);
    // False both for an unregistered display and after an I/O error.
    return state && !state->io_error;
}

Atom XClient::atom(const std::string& name) const {
    // Because only_if_exists is False, the server creates the atom if it does not have it yet.
    return XInternAtom(dpy_, name.c_str(), False);
}

std::string XClient::atom_name(Atom a) const {
    // None and failed lookups both yield an empty string; the Xlib buffer is freed with XFree.
    if (a == None) return {};
    char* name = XGetAtomName(dpy_, a);
    if (name == nullptr) return {};
    std::string result = name;
    XFree(name);
    return result;
}

bool XClient::has_extension(const std::string& name) const {
    int opcode, event, error;
    return XQueryExtension(dpy_, name.c_str(), &opcode, &event, &error) != 0;
}

std::vector<XErrorRecord> XClient::errors() const {
    // The sync makes errors from requests already sent reach the handler before the list is
    // copied; the caller gets a copy.
    XSync(dpy_, False);
    auto state = state_of(dpy_);
    return state ? state->errors : std::vector<XErrorRecord>{};
}

void XClient::clear_errors() {
    // The sync runs first, so errors from earlier requests are cleared too instead of turning up
    // after the clear.
    XSync(dpy_, False);
    if (auto state = state_of(dpy_)) state->errors.clear();
}

// ---------------------------------------------------------------------------------------------
// Properties

std::optional<std::vector<unsigned char>>
XClient::read_property(Window w, Atom property, Atom& type, int& format, unsigned long& count) {
    unsigned long after = 0;
    unsigned char* data = nullptr;
    int status;
    {
        ErrorTrap trap(dpy_);
        // Reads up to 1<<24 32-bit units (64 MiB) of any type without deleting it. The trap turns
        // a BadWindow for a vanished window into a failed status.
        status = XGetWindowProperty(dpy_, w, property, 0, 1 << 24, False, AnyPropertyType, &type,
                                    &format, &count, &after, &data);
    }
    // A type of None means the property does not exist on the window.
    if (status != Success || type == None) {
        if (data != nullptr) XFree(data);
        return std::nullopt;
    }
    // Xlib hands back format-32 items as longs.
    size_t item = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
    // Copies count items at the in-memory size: on a 64-bit host, 3 format-32 items take 24 bytes.
    std::vector<unsigned char> bytes(data, data + count * item);
    XFree(data);
    return bytes;
}

std::optional<std::string> XClient::property_string(Window w, const std::string& name) {
    Atom type;
    int format;
    unsigned long count;
    auto bytes = read_property(w, atom(name), type, format, count);
    // Accepts any 8-bit property whatever its type and copies the bytes verbatim, embedded NULs
    // included.
    if (!bytes || format != 8) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<std::string> XClient::property_type(Window w, const std::string& name) {
    Atom type;
    int format;
    unsigned long count;
    if (!read_property(w, atom(name), type, format, count)) return std::nullopt;
    // Gives the name of the property's type atom; nullopt when the property is absent.
    return atom_name(type);
}

std::optional<std::vector<long>> XClient::property_cardinals(Window w, const std::string& name) {
    Atom type;
    int format;
    unsigned long count;
    auto bytes = read_property(w, atom(name), type, format, count);
    if (!bytes) return std::nullopt;
    std::vector<long> values;
    for (unsigned long i = 0; i < count; ++i) {
        const unsigned char* p = bytes->data();
        if (format == 32) {
            // Each format-32 item is stored as a long. A raw 0xFFFFFFFF reads as -1 for INTEGER
            // and as 4294967295 for any other type.
            long v = reinterpret_cast<const long*>(p)[i];
            // Only INTEGER is signed; CARDINAL, WINDOW, ATOM... are unsigned 32-bit.
            values.push_back(type == XA_INTEGER ? static_cast<int32_t>(v)
                                                : static_cast<long>(static_cast<uint32_t>(v)));
        } else if (format == 16) {
            // 16- and 8-bit items are widened as unsigned values.
            values.push_back(reinterpret_cast<const unsigned short*>(p)[i]);
        } else {
            values.push_back(p[i]);
        }
    }
    return values;
}

std::optional<std::vector<std::string>> XClient::property_atoms(Window w, const std::string& name) {
    auto values = property_cardinals(w, name);
    if (!values) return std::nullopt;
    std::vector<std::string> names;
    // Each value is looked up as an atom; None gives an empty name.
    for (long v : *values) names.push_back(atom_name(static_cast<Atom>(v)));
    return names;
}

std::optional<std::string> XClient::caption(Window w) {
    // _NET_WM_NAME is preferred and returned as is, whatever its 8-bit type.
    if (auto utf8 = property_string(w, "_NET_WM_NAME")) return utf8;
    Atom type;
    int format;
    unsigned long count;
    auto bytes = read_property(w, XA_WM_NAME, type, format, count);
    if (!bytes || format != 8) return std::nullopt;
    std::string text(bytes->begin(), bytes->end());
    // Only the STRING type is Latin-1 and gets converted; any other 8-bit type, such as
    // UTF8_STRING, is returned unchanged.
    return type == XA_STRING ? latin1_to_utf8(text) : text;
}

std::vector<std::string> XClient::net_wm_state(Window w) {
    // An absent property gives an empty list.
    return property_atoms(w, "_NET_WM_STATE").value_or(std::vector<std::string>{});
}

bool XClient::has_net_wm_state(Window w, const std::string& state) {
    auto states = net_wm_state(w);
    return std::find(states.begin(), states.end(), state) != states.end();
}

std::optional<WmClass> XClient::wm_class(Window w) {
    auto raw = property_string(w, "WM_CLASS");
    if (!raw) return std::nullopt;
    // WM_CLASS holds instance and class as consecutive NUL-terminated strings: "xterm\0XTerm\0"
    // gives instance "xterm" and class "XTerm". Without a NUL, the whole string becomes the
    // instance and the class keeps its default.
    size_t split = raw->find('\0');
    WmClass result;
    result.instance = raw->substr(0, split);
    if (split != std::string::npos) {
        std::string rest = raw->substr(split + 1);
        result.class_name = rest.substr(0, rest.find('\0'));
    }
    return result;
}

std::optional<long> XClient::motif_decorations(Window w) {
    constexpr long kDecorationsFlag = 1L << 1;
    auto hints = property_cardinals(w, "_MOTIF_WM_HINTS");
    // hints[0] holds flags and hints[2] the decorations; bit 1 of the flags says whether the
    // decorations field is set, and fewer than three items give nullopt.
    if (!hints || hints->size() < 3 || ((*hints)[0] & kDecorationsFlag) == 0) return std::nullopt;
    return (*hints)[2];
}

// ---------------------------------------------------------------------------------------------
// Window tree

void XClient::walk(Window w, const std::function<bool(Window)>& visit) {
    // Each recursion level opens its own trap, but only the outermost one syncs. A visit returning
    // false skips that window's subtree while its siblings are still visited.
    ErrorTrap trap(dpy_); // windows may vanish while we look at them
    if (!visit(w)) return;
    for (Window child : children(w)) walk(child, visit);
}

std::vector<Window> XClient::children(Window w) {
    Window root_return, parent_return, *kids = nullptr;
    unsigned int n = 0;
    Status ok;
    {
        ErrorTrap trap(dpy_);
        ok = XQueryTree(dpy_, w, &root_return, &parent_return, &kids, &n);
    }
    std::vector<Window> result;
    // A failed query gives an empty list; kids is freed whether or not the query succeeded.
    if (ok != 0 && kids != nullptr) result.assign(kids, kids + n);
    if (kids != nullptr) XFree(kids);
    return result;
}

std::optional<Window> XClient::parent(Window w) {
    Window root_return, parent_return, *kids = nullptr;
    unsigned int n = 0;
    Status ok;
    {
        ErrorTrap trap(dpy_);
        ok = XQueryTree(dpy_, w, &root_return, &parent_return, &kids, &n);
    }
    if (kids != nullptr) XFree(kids);
    // nullopt when the window is gone; for the root the reported parent is None.
    if (ok == 0) return std::nullopt;
    return parent_return;
}

std::vector<Window> XClient::find_window_by_caption(const std::string& wanted) {
    std::vector<Window> found;
    Atom net_wm_name = atom("_NET_WM_NAME");
    // Walks depth-first from the root, root included, and lists matches in walk order.
    walk(root_, [&](Window w) {
        for (Atom property : {net_wm_name, static_cast<Atom>(XA_WM_NAME)}) {
            Atom type;
            int format;
            unsigned long count;
            auto bytes = read_property(w, property, type, format, count);
            if (!bytes || format != 8) continue;
            std::string text(bytes->begin(), bytes->end());
            if (type == XA_STRING) text = latin1_to_utf8(text);
            if (text == wanted) {
                found.push_back(w);
                // The break stops a window matched by both properties from being listed twice.
                break;
            }
        }
        return true;
    });
    return found;
}

std::vector<Window> XClient::wait_for_window(const std::string& wanted,
                                             std::chrono::milliseconds timeout) {
    std::vector<Window> found;
    wait_until(
        [&] {
            // Keeps the result of the last search, so the return value is empty if the window
            // never appeared.
            found = find_window_by_caption(wanted);
            return !found.empty();
        },
        timeout, 20ms);
    return found;
}

bool XClient::wait_until_gone(const std::string& wanted, std::chrono::milliseconds timeout) {
    // The search is repeated on every attempt, so it succeeds only when no window anywhere has
    // that caption.
    return wait_until([&] { return find_window_by_caption(wanted).empty(); }, timeout, 20ms);
}

bool XClient::wait_until_gone(Window w, std::chrono::milliseconds timeout) {
    return wait_until([&] { return !window_exists(w); }, timeout, 20ms);
}

std::vector<Window> XClient::top_level_windows() {
    std::vector<Window> found;
    // A window counts as top-level if it carries any one of these three properties.
    Atom names[] = {atom("WM_STATE"), XA_WM_NAME, atom("_NET_WM_NAME")};
    walk(root_, [&](Window w) {
        if (w == root_) return true;
        for (Atom property : names) {
            Atom type;
            int format;
            unsigned long count;
            if (read_property(w, property, type, format, count)) {
                found.push_back(w);
                // Returning false stops the descent, so named windows nested inside a listed one
                // (for example a client inside a frame) are not listed again.
                return false;
            }
        }
        return true;
    });
    return found;
}

bool XClient::window_exists(Window w) {
    XWindowAttributes a;
    ErrorTrap trap(dpy_);
    // The trap makes a BadWindow come back as a zero status; its destructor runs after the result
    // is computed.
    return XGetWindowAttributes(dpy_, w, &a) != 0;
}

std::optional<int> XClient::map_state(Window w) {
    XWindowAttributes a;
    ErrorTrap trap(dpy_);
    if (XGetWindowAttributes(dpy_, w, &a) == 0) return std::nullopt;
    // One of IsUnmapped, IsUnviewable or IsViewable; nullopt when the window is gone.
    return a.map_state;
}

bool XClient::is_viewable(Window w) {
    // A missing window compares unequal, so it reads as not viewable.
    return map_state(w) == IsViewable;
}

bool XClient::wait_viewable(Window w, std::chrono::milliseconds timeout) {
    return wait_until([&] { return is_viewable(w); }, timeout, 10ms);
}

bool XClient::override_redirect(Window w) {
    XWindowAttributes a;
    ErrorTrap trap(dpy_);
    // False both for a missing window and for one that is not override-redirect.
    return XGetWindowAttributes(dpy_, w, &a) != 0 && a.override_redirect;
}

std::optional<Rect> XClient::geometry(Window w) {
    XWindowAttributes a;
    int x = 0, y = 0;
    Window child;
    ErrorTrap trap(dpy_);
    if (XGetWindowAttributes(dpy_, w, &a) == 0) return std::nullopt;
    // Translating the origin gives root coordinates of the inside corner: a child at (10,20) of a
    // window whose inside starts at (100,50) on the root yields (110,70). The size excludes the
    // border.
    if (!XTranslateCoordinates(dpy_, w, root_, 0, 0, &x, &y, &child)) return std::nullopt;
    return Rect{x, y, a.width, a.height};
}

std::optional<std::pair<int, int>> XClient::client_area(Window w) {
    XWindowAttributes a;
    ErrorTrap trap(dpy_);
    if (XGetWindowAttributes(dpy_, w, &a) == 0) return std::nullopt;
    return std::pair{a.width, a.height};
}

Window XClient::focused_window() {
    Window w = None;
    int revert = 0;
    // The result may be None or PointerRoot rather than a real window.
    XGetInputFocus(dpy_, &w, &revert);
    return w;
}

void XClient::set_focus(Window w) {
    // Focus reverts to the pointer root if this window becomes unviewable; the sync applies the
    // change before returning.
    XSetInputFocus(dpy_, w, RevertToPointerRoot, CurrentTime);
    XSync(dpy_, False);
}

// ---------------------------------------------------------------------------------------------
// XTEST input

void XClient::require_xtest() {
    // The check runs once per client; later calls return straight away after a success.
    if (xtest_checked_) return;
    int event, error, major, minor;
    if (!XTestQueryExtension(dpy_, &event, &error, &major, &minor))
        throw std::runtime_error("the X server has no XTEST extension");
    xtest_checked_ = true;
}

KeyCode XClient::keycode_for(KeySym sym, bool& needs_shift) {
    KeyCode code = XKeysymToKeycode(dpy_, sym);
    // A keysym with no key in the current map throws, naming the keysym or, failing that, its
    // number.
    if (code == 0) {
        const char* name = XKeysymToString(sym);
        throw std::invalid_argument(std::string("keysym not in the keyboard map: ") +
                                    (name != nullptr ? name : std::to_string(sym)));
    }
    needs_shift =
        XkbKeycodeToKeysym(dpy_, code, 0, 0) != sym && XkbKeycodeToKeysym(dpy_, code, 0, 1) == sym;
    return code;
}

void XClient::key_down(KeySym sym) {
    require_xtest();
    bool shift;
    // The shift flag is ignored here, so only the bare keycode goes down, without Shift.
    XTestFakeKeyEvent(dpy_, keycode_for(sym, shift), True, CurrentTime);
    XSync(dpy_, False);
}

void XClient::key_up(KeySym sym) {
    require_xtest();
    bool shift;
    XTestFakeKeyEvent(dpy_, keycode_for(sym, shift), False, CurrentTime);
    XSync(dpy_, False);
}

void XClient::press_key(KeySym sym) {
    require_xtest();
    bool shift = false;
    KeyCode code = keycode_for(sym, shift);
    KeyCode shift_code = XKeysymToKeycode(dpy_, XK_Shift_L);
    // Shift_L wraps the press and release only when keycode_for asks for it.
    if (shift) XTestFakeKeyEvent(dpy_, shift_code, True, CurrentTime);
    press_keycode(code);
    if (shift) XTestFakeKeyEvent(dpy_, shift_code, False, CurrentTime);
    XSync(dpy_, False);
}

void XClient::set_key_symbols(unsigned code, const std::vector<KeySym>& symbols) {
    // The copy gives a non-const buffer for XChangeKeyboardMapping, which maps this one keycode to
    // row.size() keysyms.
    std::vector<KeySym> row = symbols;
    XChangeKeyboardMapping(dpy_, static_cast<int>(code), static_cast<int>(row.size()), row.data(),
                           1);
    XSync(dpy_, False);
}

void XClient::press_keycode(unsigned code) {
    require_xtest();
    XTestFakeKeyEvent(dpy_, code, True, CurrentTime);
    // Press and release are sent back to back and synced once after both.
    XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
    XSync(dpy_, False);
}

void XClient::move_pointer(int x, int y) {
    require_xtest();
    // Absolute coordinates on the default screen.
    XTestFakeMotionEvent(dpy_, DefaultScreen(dpy_), x, y, CurrentTime);
    XSync(dpy_, False);
}

void XClient::move_pointer_relative(int dx, int dy) {
    require_xtest();
    XTestFakeRelativeMotionEvent(dpy_, dx, dy, CurrentTime);
    XSync(dpy_, False);
}

void XClient::button_down(unsigned button) {
    require_xtest();
    XTestFakeButtonEvent(dpy_, button, True, CurrentTime);
    XSync(dpy_, False);
}

void XClient::button_up(unsigned button) {
    require_xtest();
    XTestFakeButtonEvent(dpy_, button, False, CurrentTime);
    XSync(dpy_, False);
}

void XClient::click(unsigned button) {
    require_xtest();
    XTestFakeButtonEvent(dpy_, button, True, CurrentTime);
    XTestFakeButtonEvent(dpy_, button, False, CurrentTime);
    XSync(dpy_, False);
}

void XClient::wheel(Wheel direction, int count) {
    // Buttons 4 and 5 each get one press and release per step; a count of zero or less sends
    // nothing.
    for (int i = 0; i < count; ++i) click(direction == Wheel::up ? Button4 : Button5);
}

std::pair<int, int> XClient::pointer_position() {
    Window root_return, child;
    int x = 0, y = 0, wx, wy;
    unsigned int mask;
    // Coordinates are relative to the root window.
    XQueryPointer(dpy_, root_, &root_return, &child, &x, &y, &wx, &wy, &mask);
    return {x, y};
}

// ---------------------------------------------------------------------------------------------
// Screen

Image XClient::grab(int x, int y, int w, int h) {
    // The rectangle must lie wholly inside the screen; it is not clipped.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > screen_width() || y + h > screen_height())
        throw std::out_of_range("grab rectangle " + std::to_string(w) + "x" + std::to_string(h) +
                                "+" + std::to_string(x) + "+" + std::to_string(y) +
                                " is not inside the screen");
    // The sync ensures that drawing requests already sent have been processed before the pixels
    // are read.
    XSync(dpy_, False);
    XImage* xi = XGetImage(dpy_, root_, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                           AllPlanes, ZPixmap);
    if (xi == nullptr) throw std::runtime_error("XGetImage failed");
    Visual* visual = DefaultVisual(dpy_, DefaultScreen(dpy_));
    const std::vector<RGB> palette = colormap_colours(dpy_, visual);
    // The image's masks are preferred; the visual's are the fallback when the image reports zero.
    unsigned long rm = xi->red_mask ? xi->red_mask : visual->red_mask;
    unsigned long gm = xi->green_mask ? xi->green_mask : visual->green_mask;
    unsigned long bm = xi->blue_mask ? xi->blue_mask : visual->blue_mask;

    Image image;
    image.w = w;
    image.h = h;
    image.rgb.resize(static_cast<size_t>(w) * h * 3);
    // On a little-endian host, 32-bit LSBFirst pixels can be copied straight out of the data
    // instead of calling XGetPixel for each one.
    const bool fast = xi->bits_per_pixel == 32 && xi->byte_order == LSBFirst &&
                      std::endian::native == std::endian::little;
    for (int row = 0; row < h; ++row) {
        const auto* line = reinterpret_cast<const unsigned char*>(xi->data) +
                           static_cast<size_t>(row) * xi->bytes_per_line;
        for (int col = 0; col < w; ++col) {
            unsigned long p;
            if (fast) {
                uint32_t v;
                std::memcpy(&v, line + static_cast<size_t>(col) * 4, 4);
                p = v;
            } else {
                p = XGetPixel(xi, col, row);
            }
            uint8_t* out = &image.rgb[(static_cast<size_t>(row) * w + col) * 3];
            if (!palette.empty()) {
                // For indexed visuals the pixel is a cell number; an index past the palette gives
                // a default RGB.
                RGB c = p < palette.size() ? palette[p] : RGB{};
                out[0] = c.r;
                out[1] = c.g;
                out[2] = c.b;
                continue;
            }
            out[0] = channel(p, rm);
            out[1] = channel(p, gm);
            out[2] = channel(p, bm);
        }
    }
    XDestroyImage(xi);
    return image;
}

void XClient::set_dpi(int dpi) {
    // Replaces the whole RESOURCE_MANAGER property on the root with one line, dropping any other
    // resources: 144 becomes "Xft.dpi:\t144\n".
    std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    XChangeProperty(dpy_, root_, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
    XSync(dpy_, False);
}

Image XClient::painted(Window w, std::chrono::milliseconds timeout) {
    Image image;
    // The outer geometry is read once, and each part's rectangle is made relative to it for the
    // uniformity check.
    auto area = geometry(w);
    if (!area) {
        ADD_FAILURE() << "window " << w << " is gone";
        return image;
    }
    std::vector<Window> parts = children(w);
    parts.push_back(w);
    // Succeeds when the window and each of its direct children show more than one colour and two
    // grabs in a row are identical, the second grab showing that painting has settled.
    bool done = wait_until(
        [&] {
            image = grab(*area);
            for (Window part : parts) {
                auto g = geometry(part);
                if (!g || image.is_uniform({g->x - area->x, g->y - area->y, g->w, g->h}))
                    return false;
            }
            return grab(*area).rgb == image.rgb;
        },
        timeout);
    // ADD_FAILURE and EXPECT_TRUE record non-fatal GoogleTest failures, so the last image is still
    // returned.
    EXPECT_TRUE(done) << "window " << w << " or a part of it shows one colour only";
    return image;
}

bool XClient::cursor_is_blank() {
    int event, error;
    if (!XFixesQueryExtension(dpy_, &event, &error))
        throw std::runtime_error("the X server has no XFIXES extension");
    int major = 0, minor = 0;
    // The version query comes before the cursor request because XFIXES requests depend on the
    // negotiated version.
    XFixesQueryVersion(dpy_, &major, &minor);
    XFixesCursorImage* cursor = XFixesGetCursorImage(dpy_);
    if (cursor == nullptr) throw std::runtime_error("XFixesGetCursorImage failed");
    size_t n = static_cast<size_t>(cursor->width) * cursor->height;
    bool blank = true;
    // Blank means every pixel has a zero alpha byte; a zero-sized cursor also counts as blank.
    for (size_t i = 0; i < n && blank; ++i) // ARGB in the low 32 bits of each item
        if (((cursor->pixels[i] >> 24) & 0xff) != 0) blank = false;
    XFree(cursor);
    return blank;
}

// ---------------------------------------------------------------------------------------------
// Test-owned windows

Window XClient::create_window(int x, int y, int w, int h, const std::string& caption_text,
                              bool map) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(dpy_, DefaultScreen(dpy_));
    attributes.border_pixel = 0;
    // These events are delivered to this client, which is where wait_for_event reads them.
    attributes.event_mask = StructureNotifyMask | SubstructureNotifyMask | FocusChangeMask |
                            KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            ExposureMask;
    Window win = XCreateWindow(
        dpy_, root_, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h), 0, CopyFromParent,
        InputOutput, CopyFromParent, CWBackPixel | CWBorderPixel | CWEventMask, &attributes);
    // Caption and hints are set before any mapping, so a window manager sees them when the window
    // first appears.
    set_caption(win, caption_text);

    Atom delete_window = atom("WM_DELETE_WINDOW");
    // Advertising WM_DELETE_WINDOW lets a close request, such as send_wm_delete, reach the client
    // as a message.
    XSetWMProtocols(dpy_, win, &delete_window, 1);

    XClassHint class_hint;
    std::string instance = "tobrenza-test", class_name = "TobrenzaTest";
    // XClassHint takes non-const char*; the strings stay alive until XSetClassHint has copied them
    // into the request.
    class_hint.res_name = instance.data();
    class_hint.res_class = class_name.data();
    XSetClassHint(dpy_, win, &class_hint);

    XWMHints wm_hints{};
    wm_hints.flags = InputHint | StateHint;
    wm_hints.input = True;
    // The input hint asks the window manager to give the window keyboard focus.
    wm_hints.initial_state = NormalState;
    XSetWMHints(dpy_, win, &wm_hints);

    // Ask the window manager to keep the given position and size.
    XSizeHints size_hints{};
    size_hints.flags = USPosition | USSize | PPosition | PSize;
    size_hints.x = x;
    size_hints.y = y;
    size_hints.width = w;
    size_hints.height = h;
    XSetWMNormalHints(dpy_, win, &size_hints);

    if (map)
        map_window(win, true);
    else
        XSync(dpy_, False);
    return win;
}

void XClient::set_caption(Window w, const std::string& text) {
    // WM_NAME as Latin-1 STRING when that is exact, else as UTF8_STRING; _NET_WM_NAME always.
    Atom utf8 = atom("UTF8_STRING");
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // A non-ASCII caption such as "café" is written as UTF8_STRING, which caption() then returns
    // without Latin-1 conversion.
    XChangeProperty(dpy_, w, XA_WM_NAME, is_ascii(text) ? XA_STRING : utf8, 8, PropModeReplace,
                    bytes, static_cast<int>(text.size()));
    XChangeProperty(dpy_, w, atom("_NET_WM_NAME"), utf8, 8, PropModeReplace, bytes,
                    static_cast<int>(text.size()));
    XSync(dpy_, False);
}

void XClient::destroy_window(Window w) {
    XDestroyWindow(dpy_, w);
    XSync(dpy_, False);
}

void XClient::map_window(Window w, bool wait) {
    XMapWindow(dpy_, w);
    XSync(dpy_, False);
    // Throws only after the viewable wait has run out.
    if (wait && !wait_viewable(w))
        throw std::runtime_error("window " + std::to_string(w) + " did not become viewable");
}

void XClient::unmap_window(Window w) {
    XUnmapWindow(dpy_, w);
    XSync(dpy_, False);
}

void XClient::resize_window(Window w, int width, int height) {
    XResizeWindow(dpy_, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(dpy_, False);
}

void XClient::move_window(Window w, int x, int y) {
    XMoveWindow(dpy_, w, x, y);
    XSync(dpy_, False);
}

void XClient::fill_window(Window w, RGB c) {
    Visual* visual = DefaultVisual(dpy_, DefaultScreen(dpy_));
    // On TrueColor the pixel is computed from the masks. Indexed visuals instead allocate a
    // colormap cell, with channels widened by ×257 (255 becomes 65535). If allocation fails, the
    // mask-based value is kept.
    unsigned long pixel = pixel_value(c, visual);
    if (indexed(visual)) {
        XColor colour{};
        colour.red = static_cast<unsigned short>(c.r * 257);
        colour.green = static_cast<unsigned short>(c.g * 257);
        colour.blue = static_cast<unsigned short>(c.b * 257);
        if (XAllocColor(dpy_, DefaultColormap(dpy_, DefaultScreen(dpy_)), &colour))
            pixel = colour.pixel;
    }
    XSetWindowBackground(dpy_, w, pixel);
    // Clearing repaints the window in its new background.
    XClearWindow(dpy_, w);
    XSync(dpy_, False);
}

void XClient::send_wm_delete(Window target) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = atom("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(atom("WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask, the server delivers the event to the client that created the
    // target window.
    XSendEvent(dpy_, target, False, NoEventMask, &event);
    XSync(dpy_, False);
}

// ---------------------------------------------------------------------------------------------
// Events

std::optional<XEvent> XClient::wait_for_event(const std::function<bool(const XEvent&)>& pred,
                                              std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Events that fail the predicate are consumed and lost, not put back into the queue.
        while (connected() && XPending(dpy_) > 0) {
            XEvent event;
            XNextEvent(dpy_, &event);
            if (pred(event)) return event;
        }
        // A broken connection ends the wait at once instead of polling until the deadline.
        if (!connected()) return std::nullopt;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{ConnectionNumber(dpy_), POLLIN, 0};
        // Each wait is capped at 100 ms, so the connection state and the deadline are checked
        // again regularly.
        poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 100)));
    }
}

std::optional<XEvent> XClient::wait_for_event_type(Window w, int type,
                                                   std::chrono::milliseconds timeout) {
    // Matching is on xany.window, the window the event is reported on.
    return wait_for_event([&](const XEvent& e) { return e.type == type && e.xany.window == w; },
                          timeout);
}

void XClient::drain_events() {
    // The sync brings every event caused by requests already sent into the queue, and the loop
    // then discards them.
    XSync(dpy_, False);
    while (connected() && XPending(dpy_) > 0) {
        XEvent event;
        XNextEvent(dpy_, &event);
    }
}

} // namespace testsupport
