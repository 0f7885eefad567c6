#include "platform/win/display.h"

#include "platform/win/x11.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

Display* g_display = nullptr;
std::function<void(int)> g_end_hook;

// Serials of the failed requests, so that an ErrorTrap can tell its own errors apart.
unsigned long g_last_error_serial = 0;

int on_x_error(Display* d, XErrorEvent* e) {
    if (d == g_display) g_last_error_serial = e->serial;
    return 0;
}

constexpr char kLostMessage[] = "tobrenza: lost the connection to the X server\n";
int g_connection_fd = -1;

int on_x_io_error(Display*) {
    std::fputs(kLostMessage, stderr);
    std::_Exit(1);
}

// Some OpenGL drivers read a missing reply when the server has gone and fault instead of
// reporting the lost connection. A fault while the connection is closed is that loss;
// any other fault goes on to the default action.
void on_fault(int sig) {
    pollfd pfd{g_connection_fd, POLLIN, 0};
    char byte;
    bool closed = g_connection_fd >= 0 && poll(&pfd, 1, 0) > 0 &&
                  ((pfd.revents & (POLLHUP | POLLERR)) ||
                   recv(g_connection_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0);
    if (closed) {
        ssize_t ignored = write(STDERR_FILENO, kLostMessage, sizeof kLostMessage - 1);
        (void)ignored;
        _exit(1);
    }
    std::signal(sig, SIG_DFL);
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
    g_connection_fd = ConnectionNumber(g_display);
    struct sigaction action {};
    action.sa_handler = on_fault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGSEGV, &action, nullptr);
    sigaction(SIGBUS, &action, nullptr);
}

bool display_is_open() {
    return g_display != nullptr;
}

void end_process(int status) {
    if (g_end_hook) {
        g_end_hook(status);
        std::abort(); // a hook that returns breaks the promise that nothing runs afterwards
    }
    if (g_display) XSync(g_display, False);
    std::fflush(nullptr);
    _exit(status);
}

void set_end_process_hook(std::function<void(int)> hook) {
    g_end_hook = std::move(hook);
}

namespace x {

Display* display() {
    return g_display;
}
int screen() {
    return DefaultScreen(g_display);
}
Window root() {
    return RootWindow(g_display, screen());
}

Atom atom(const char* name) {
    static std::map<std::string, Atom> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    Atom a = XInternAtom(g_display, name, False);
    cache.emplace(name, a);
    return a;
}

ErrorTrap::ErrorTrap()
    : first_serial_(NextRequest(g_display)), previous_(XSetErrorHandler(on_x_error)) {}

ErrorTrap::~ErrorTrap() {
    // Errors of requests made since the last check still arrive under our handler.
    if (NextRequest(g_display) != synced_at_) XSync(g_display, False);
    XSetErrorHandler(previous_);
}

bool ErrorTrap::failed() {
    XSync(g_display, False);
    synced_at_ = NextRequest(g_display);
    return g_last_error_serial >= first_serial_;
}

// A window that has gone answers with an error, which our handler records: the return codes
// tell the rest.
std::optional<std::vector<long>> long_property(Window w, Atom property, Atom type, long max_items) {
    Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(g_display, w, property, 0, max_items, False, type, &actual, &format, &count,
                       &after, &data);
    std::optional<std::vector<long>> items;
    if (actual != None && (type == AnyPropertyType || actual == type)) {
        items.emplace();
        if (data && format == 32) {
            const auto* longs = reinterpret_cast<const long*>(data);
            items->assign(longs, longs + count);
        }
    }
    if (data) XFree(data);
    return items;
}

// A window that has gone answers with an error, which our handler records: the return
// codes tell the rest.
std::string window_caption(Window w) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string caption;
    if (XGetWindowProperty(g_display, w, atom("_NET_WM_NAME"), 0, 1024, False, atom("UTF8_STRING"),
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 8) {
        caption.assign(reinterpret_cast<char*>(data), count);
    }
    if (data) XFree(data);
    if (!caption.empty()) return caption;
    XTextProperty name{};
    if (!XGetWMName(g_display, w, &name) || !name.value) return caption;
    char** list = nullptr;
    int n = 0;
    if (Xutf8TextPropertyToTextList(g_display, &name, &list, &n) >= Success && list && n > 0)
        caption = list[0];
    if (list) XFreeStringList(list);
    XFree(name.value);
    return caption;
}

} // namespace x
} // namespace platform
