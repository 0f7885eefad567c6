// In-process tests of the viewer: one private X server for the test process, the platform
// connected to it, and the process end turned into an exception that a test can catch.
#pragma once

#include "platform/win/display.h"
#include "platform/win/message_loop.h"
#include "tests/support/xvfb.h"
#include "viewer/form1.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace testsupport {

// Thrown where the program would end its process.
struct ProcessEnded {
    int status;
};

// A private runtime folder for the test process, so that test processes running side by
// side never share the viewer's temporary texture file. Removed when the process ends.
struct PrivateRuntimeDir {
    PrivateRuntimeDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tobrenza-test-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            path = pattern;
            setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
        }
    }
    ~PrivateRuntimeDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// Starts the test process's X server on first use (1280×1024 unless told otherwise) and
// connects the platform to it. The server lives until the test process ends.
inline XvfbServer& in_process_display(XvfbOptions options = {1280, 1024}) {
    static std::unique_ptr<XvfbServer> server;
    static PrivateRuntimeDir runtime_dir;
    if (!server) {
        server = std::make_unique<XvfbServer>(options);
        setenv("DISPLAY", server->display_name().c_str(), 1);
        platform::open_display();
        platform::set_end_process_hook([](int status) { throw ProcessEnded{status}; });
    }
    return *server;
}

// Runs the message loop for a while: events become messages and timers tick.
inline void pump_for(std::chrono::milliseconds duration) {
    auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until)
        platform::win::pump_messages(std::chrono::milliseconds(5));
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
