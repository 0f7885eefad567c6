#include "platform/win/display.h"

#include "platform/win/x11.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <unistd.h>

namespace platform {
namespace {

Display* g_display = nullptr;
std::function<void(int)> g_end_hook;

// Serials of the failed requests, so that an ErrorTrap can tell its own errors apart.
unsigned long g_last_error_serial = 0;

int on_x_error(Display*, XErrorEvent* e) {
    g_last_error_serial = e->serial;
    return 0;
}

int on_x_io_error(Display*) {
    std::fputs("tobrenza: lost the connection to the X server\n", stderr);
    std::_Exit(1);
}

} // namespace

void open_display() {
    if (g_display) return;
    XInitThreads();
    g_display = XOpenDisplay(nullptr);
    if (!g_display) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr, "tobrenza: cannot open the X display \"%s\"\n", name ? name : "");
        std::_Exit(1);
    }
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_x_io_error);
}

bool display_is_open() { return g_display != nullptr; }

void end_process(int status) {
    if (g_end_hook) {
        g_end_hook(status);
        std::abort(); // a hook that returns breaks the promise that nothing runs afterwards
    }
    if (g_display) XSync(g_display, False);
    std::fflush(nullptr);
    _exit(status);
}

void set_end_process_hook(std::function<void(int)> hook) { g_end_hook = std::move(hook); }

namespace x {

Display* display() { return g_display; }
int screen() { return DefaultScreen(g_display); }
Window root() { return RootWindow(g_display, screen()); }

Atom atom(const char* name) {
    static std::map<std::string, Atom> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    Atom a = XInternAtom(g_display, name, False);
    cache.emplace(name, a);
    return a;
}

ErrorTrap::ErrorTrap() : first_serial_(NextRequest(g_display)) {}

ErrorTrap::~ErrorTrap() = default;

bool ErrorTrap::failed() {
    XSync(g_display, False);
    return g_last_error_serial >= first_serial_;
}

std::string window_caption(Window w) {
    ErrorTrap trap;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string caption;
    if (XGetWindowProperty(g_display, w, atom("_NET_WM_NAME"), 0, 1024, False,
                           atom("UTF8_STRING"), &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 8) {
        caption.assign(reinterpret_cast<char*>(data), count);
    }
    if (data) XFree(data);
    if (!caption.empty()) return caption;
    char* name = nullptr;
    if (XFetchName(g_display, w, &name) && name) {
        caption = name;
        XFree(name);
    }
    return caption;
}

} // namespace x
} // namespace platform
