// In-process tests of the viewer: one private X server for the test process, the platform
// connected to it, and the process end turned into an exception that a test can catch.
#pragma once

#include "platform/win/display.h"
#include "platform/win/message_loop.h"
#include "tests/support/process.h"
#include "tests/support/xvfb.h"
#include "viewer/form1.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace testsupport {

// Thrown where the program would end its process.
struct ProcessEnded {
    int status;
};

// The test process's private runtime folder, set as XDG_RUNTIME_DIR on first use, so that
// test processes running side by side never share the viewer's temporary texture file nor
// write into the user's own runtime folder. Removed when the process ends.
inline const std::string& private_runtime_dir() {
    static const TempDir dir;
    static const bool set = setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1) == 0;
    (void)set;
    return dir.path();
}

// Starts the test process's X server on first use (1280×1024 unless told otherwise) and
// connects the platform to it. The server lives until the test process ends.
inline XvfbServer& in_process_display(XvfbOptions options = {1280, 1024}) {
    static std::unique_ptr<XvfbServer> server;
    private_runtime_dir();
    if (!server) {
        server = std::make_unique<XvfbServer>(options);
        setenv("DISPLAY", server->display_name().c_str(), 1);
        platform::open_display();
        platform::set_end_process_hook([](int status) { throw ProcessEnded{status}; });
    }
    return *server;
}

// Runs the message loop for a while, and at least once however busy the machine: events
// become messages and timers tick.
inline void pump_for(std::chrono::milliseconds duration) {
    auto until = std::chrono::steady_clock::now() + duration;
    do {
        platform::win::pump_messages(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < until);
}

// Runs the message loop until `done()` holds, or until a loose bound passes however busy the
// machine; returns done().
template <typename Done> bool pump_until(Done&& done) {
    return wait_until(
        [&] {
            platform::win::pump_messages(std::chrono::milliseconds(5));
            return done();
        },
        kPatience, std::chrono::milliseconds(0));
}

// The viewer window, shown as /S shows it, once per test process.
inline viewer::Form1& shown_viewer() {
    in_process_display();
    static bool shown = false;
    viewer::Form1& form = viewer::Form1::instance();
    if (!shown) {
        shown = true;
        form.Show();
        pump_for(std::chrono::milliseconds(200));
    }
    return form;
}

} // namespace testsupport
