// The X connection shared by the platform layer. Only platform/ sources include this.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::x {

// The connection, opened by platform::open_display().
Display* display();
int screen();
Window root();
Atom atom(const char* name);

// Records the X errors of the requests made while it lives. Our error handler is put in
// place for its lifetime, whatever handler another part of the process has installed.
class ErrorTrap {
  public:
    ErrorTrap();
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Syncs with the server and tells whether a request since construction failed.
    bool failed();

  private:
    unsigned long first_serial_;
    unsigned long synced_at_ = 0; // the next request's serial when failed() last synced
    int (*previous_)(Display*, XErrorEvent*);
};

// The items of a window's format-32 property, each in a long as Xlib hands them over, at most
// `max_items` of them. std::nullopt when the window has no such property of `type`
// (AnyPropertyType: of any type) or has gone; no items when the property has another format.
std::optional<std::vector<long>> long_property(Window w, Atom property, Atom type, long max_items);

// The caption of a window: _NET_WM_NAME (UTF-8), else WM_NAME. Empty when none or on error.
std::string window_caption(Window w);

} // namespace platform::x
