// A private X server (and optionally a window manager) for one test.
#pragma once

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/process.h"

namespace testsupport {

// The window manager that runs on a test's X server.
enum class WindowManager { none, openbox, icewm };
std::string to_string(WindowManager wm);                  // "none", "openbox", "icewm"
inline void PrintTo(WindowManager wm, std::ostream* os) { // names it in test output
    *os << to_string(wm);
}

struct XvfbOptions {
    int width = 1280;
    int height = 800;
    bool glx = true; // +extension GLX, or -extension GLX when false
    // Started with the server; the server is ready once it manages windows (and, for icewm,
    // once its taskbar is shown).
    WindowManager window_manager = WindowManager::none;
    // Keys whose symbols change before anything else connects, as a national layout puts them:
    // each keycode with its symbols, unshifted first.
    std::vector<std::pair<unsigned, std::vector<unsigned long>>> key_symbols{};
    std::chrono::milliseconds start_timeout = kPatience;
    int depth = 24; // bits per pixel of the screen; 8 gives a screen of indexed colours
};

// Starts Xvfb on a display number it picks itself (-displayfd), of the options' depth, no TCP, and
// waits until it accepts connections; throws std::runtime_error with Xvfb's output otherwise.
// The destructor ends the window manager and Xvfb (SIGTERM, SIGKILL after a bound); both also die
// when the creating thread dies. Each server comes with a private runtime folder for the programs
// started on it, so that tests running side by side never share the program's temporary
// texture file nor write into the user's own runtime folder.
class XvfbServer {
  public:
    explicit XvfbServer(XvfbOptions options = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& display_name() const { return display_name_; } // ":N"
    int display_number() const { return display_number_; }
    int width() const { return options_.width; }
    int height() const { return options_.height; }
    const XvfbOptions& options() const { return options_; }

    // Environment for a child that should use this display: DISPLAY set, XAUTHORITY removed,
    // XDG_RUNTIME_DIR set to runtime_dir().
    Env env() const;
    // The private runtime folder, removed with its contents when the server ends.
    const std::string& runtime_dir() const { return runtime_.path(); }

    pid_t xvfb_pid() const { return xvfb_ ? xvfb_->pid() : -1; }
    pid_t window_manager_pid() const { return wm_ ? wm_->pid() : -1; }
    bool running() { return xvfb_ && xvfb_->running(); }
    // Xvfb's and the window manager's output so far, for failure messages.
    std::string log() const;

  private:
    void start_window_manager();
    void stop();

    XvfbOptions options_;
    TempDir runtime_;
    std::string display_name_;
    int display_number_ = -1;
    std::optional<ProgramRun> xvfb_; // declared before wm_ so it is destroyed after it
    std::optional<ProgramRun> wm_;
};

} // namespace testsupport
