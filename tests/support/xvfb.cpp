#include "tests/support/xvfb.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <unistd.h>

#include "tests/support/x_client.h"

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reads the display number Xvfb writes to -displayfd once it listens. Empty on timeout or
// when Xvfb closes the pipe (it exited).
std::string read_display_number(int fd, ProgramRun& xvfb, Clock::time_point deadline) {
    std::string text;
    while (text.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        int rc = poll(&p, 1, std::min(remaining_ms(deadline), 100));
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) return {};
        if (rc == 0) {
            if (remaining_ms(deadline) == 0 || !xvfb.running()) return {};
            continue;
        }
        char buffer[32];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        text.append(buffer, static_cast<size_t>(n));
    }
    return text.substr(0, text.find('\n'));
}

} // namespace

std::string to_string(WindowManager wm) {
    switch (wm) {
    case WindowManager::openbox:
        return "openbox";
    case WindowManager::icewm:
        return "icewm";
    case WindowManager::none:
        break;
    }
    return "none";
}

XvfbServer::XvfbServer(XvfbOptions options) : options_(options) {
    const auto deadline = Clock::now() + options_.start_timeout;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));

    SpawnOptions spawn;
    spawn.program = "Xvfb";
    spawn.args = {"-displayfd",
                  "3",
                  "-screen",
                  "0",
                  std::to_string(options_.width) + "x" + std::to_string(options_.height) + "x" +
                      std::to_string(options_.depth),
                  "-nolisten",
                  "tcp",
                  "-noreset",
                  options_.glx ? "+extension" : "-extension",
                  "GLX"};
    spawn.pass_fd = fds[1];
    // SIGTERM lets Xvfb remove its lock file and socket if the test process dies.
    spawn.death_signal = SIGTERM;
    try {
        xvfb_.emplace(std::move(spawn));
    } catch (...) {
        close(fds[0]);
        close(fds[1]);
        throw;
    }
    close(fds[1]);
    std::string number = read_display_number(fds[0], *xvfb_, deadline);
    close(fds[0]);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error(
            "Xvfb did not report a display number within the timeout" +
            (xvfb_->running()
                 ? std::string()
                 : " (exited with status " + std::to_string(*xvfb_->exit_status()) + ")") +
            "; its output:\n" + log());
    display_number_ = std::stoi(number);
    display_name_ = ":" + number;

    // The number is written once the server listens; make sure a client gets through.
    bool connected = wait_until(
        [&] {
            Display* d = XOpenDisplay(display_name_.c_str());
            if (d == nullptr) return false;
            XCloseDisplay(d);
            return true;
        },
        std::chrono::milliseconds(remaining_ms(deadline)), 20ms);
    if (!connected)
        throw std::runtime_error("Xvfb on " + display_name_ +
                                 " does not accept connections; its output:\n" + log());

    if (!options_.key_symbols.empty()) {
        XClient client(display_name_);
        for (const auto& [keycode, symbols] : options_.key_symbols)
            client.set_key_symbols(keycode, symbols);
    }
    if (options_.window_manager != WindowManager::none) start_window_manager();
}

void XvfbServer::start_window_manager() {
    const auto deadline = Clock::now() + options_.start_timeout;
    const std::string name = to_string(options_.window_manager);
    SpawnOptions spawn;
    spawn.program = name;
    spawn.env = env();
    if (options_.window_manager == WindowManager::openbox) {
        spawn.args = {"--sm-disable"};
    } else {
        // Its defaults, never the user's own settings.
        spawn.env["ICEWM_PRIVCFG"] = runtime_.path() + "/icewm";
    }
    wm_.emplace(std::move(spawn));

    // The window manager is running once _NET_SUPPORTING_WM_CHECK on the root names an
    // existing window that points to itself (EWMH); it selects SubstructureRedirect before
    // setting it.
    XClient client(display_name_);
    bool ready = wait_until(
        [&] {
            if (!wm_->running()) return false;
            auto check = client.property_cardinals(client.root(), "_NET_SUPPORTING_WM_CHECK");
            if (!check || check->empty()) return false;
            Window w = static_cast<Window>((*check)[0]);
            auto self = client.property_cardinals(w, "_NET_SUPPORTING_WM_CHECK");
            return client.window_exists(w) && self && !self->empty() &&
                   static_cast<Window>((*self)[0]) == w;
        },
        std::chrono::milliseconds(remaining_ms(deadline)), 20ms);
    if (!ready)
        throw std::runtime_error(name + (wm_->running() ? " did not take over " : " exited on ") +
                                 display_name_ + "; output:\n" + log());

    // A window manager may announce itself before it has finished starting, and a MapRequest
    // that arrives in that window of time is dropped. Map a probe window until it is
    // reparented, so windows that tests map afterwards are managed.
    Window probe = client.create_window(0, 0, 1, 1, "", false);
    bool managed = wait_until(
        [&] {
            if (!wm_->running()) return false;
            XMapWindow(client.display(), probe);
            client.sync();
            return wait_until([&] { return client.parent(probe) != client.root(); }, 50ms, 5ms);
        },
        std::chrono::milliseconds(remaining_ms(deadline)), 0ms);
    std::optional<Window> frame = client.parent(probe);
    client.destroy_window(probe);
    // Our connection closes next and the server may hand the probe's id to the next client;
    // the window manager must have forgotten the probe by then, or it would treat that window
    // as managed.
    if (managed && frame && *frame != client.root()) client.wait_until_gone(*frame);
    if (!managed)
        throw std::runtime_error(name + " on " + display_name_ +
                                 " does not manage windows; output:\n" + log());

    // Icewm's taskbar is part of the desktop that tests look at.
    if (options_.window_manager == WindowManager::icewm &&
        !wait_until(
            [&] {
                for (Window w : client.find_window_by_caption("TaskBar")) {
                    auto cls = client.wm_class(w);
                    if (cls && cls->class_name == "TaskBar" && client.is_viewable(w)) return true;
                }
                return false;
            },
            std::chrono::milliseconds(remaining_ms(deadline)), 20ms))
        throw std::runtime_error("icewm on " + display_name_ + " shows no taskbar; output:\n" +
                                 log());
}

XvfbServer::~XvfbServer() {
    stop();
}

void XvfbServer::stop() {
    if (wm_) wm_->terminate(2000ms);
    wm_.reset();
    if (xvfb_) xvfb_->terminate(5000ms);
    xvfb_.reset();
}

Env XvfbServer::env() const {
    return {{"DISPLAY", display_name_},
            {"XAUTHORITY", std::nullopt},
            {"XDG_RUNTIME_DIR", runtime_.path()}};
}

std::string XvfbServer::log() const {
    std::string text;
    if (xvfb_) text += "[Xvfb]\n" + xvfb_->stdout_text() + xvfb_->stderr_text();
    if (wm_)
        text += "[" + to_string(options_.window_manager) + "]\n" + wm_->stdout_text() +
                wm_->stderr_text();
    return text;
}

} // namespace testsupport
