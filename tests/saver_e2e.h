// End-to-end helpers for the input tests: the screen saver running on its own X server,
// and comparisons of what it shows.
#pragma once

#include "tests/support/process.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace testsupport {

inline const std::string kSaverCaption = "Tobrenza Ekran Koruyucusu";

// Pixels of two same-sized images that differ by more than `tolerance` in some channel.
inline long differing_pixels(const Image& a, const Image& b, int tolerance = 24) {
    long n = 0;
    for (std::size_t i = 0; i + 2 < a.rgb.size() && i + 2 < b.rgb.size(); i += 3)
        for (int k = 0; k < 3; ++k)
            if (std::abs(int(a.rgb[i + k]) - int(b.rgb[i + k])) > tolerance) {
                ++n;
                break;
            }
    return n;
}

// The environment for a screen saver of its own: the display, and a private runtime
// folder for its temporary texture file, so that savers running side by side do not take
// each other's file away.
inline Env saver_env(const XvfbServer& server, const TempDir& runtime) {
    Env env = server.env();
    env["XDG_RUNTIME_DIR"] = runtime.path();
    return env;
}

// The screen saver started with /S, once its window covers the screen.
struct SaverSession {
    explicit SaverSession(XvfbOptions options)
        : server(options), client(server), saver({"/S"}, saver_env(server, runtime)) {
        EXPECT_TRUE(wait_until(
            [&] {
                auto found = client.find_window_by_caption(kSaverCaption);
                if (found.size() != 1 || !client.is_viewable(found[0])) return false;
                window = found[0];
                const Rect full{0, 0, options.width, options.height};
                if (client.geometry(window) != full) return false;
                // The drawing surface has been stretched over the window.
                for (Window c : client.children(window))
                    if (client.is_viewable(c) && client.geometry(c) == full) return true;
                return false;
            },
            15s))
            << "the screen saver showed no full-screen window\n"
            << saver.stderr_text();
    }

    // Waits until the quality banner has gone (five seconds after start).
    bool wait_banner_gone() {
        return wait_until(
            [&] {
                for (Window surface : client.children(window))
                    for (Window c : client.children(surface)) {
                        auto g = client.geometry(c);
                        if (g && g->w == 610 && g->h == 80 && client.is_viewable(c)) return false;
                    }
                return true;
            },
            15s, 50ms);
    }

    // The help panel's window while it is shown.
    std::optional<Window> help_panel() {
        for (Window c : client.children(window)) {
            auto g = client.geometry(c);
            if (g && g->w == 650 && g->h == 290 && client.is_viewable(c)) return c;
        }
        return std::nullopt;
    }

    // What the screen shows in `r` once it holds still for `hold`.
    Image settled(Rect r, std::chrono::milliseconds hold = 300ms) {
        Image last = client.grab(r);
        auto since = std::chrono::steady_clock::now();
        wait_until(
            [&] {
                Image now = client.grab(r);
                if (now.rgb != last.rgb) {
                    last = std::move(now);
                    since = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - since >= hold;
            },
            5s, 50ms);
        return last;
    }

    // What the screen shows in `r` once it has changed from `before` and holds still again;
    // std::nullopt when it does not change.
    std::optional<Image> changed(const Image& before, Rect r) {
        if (!wait_until([&] { return differing_pixels(client.grab(r), before) > 1000; }, 5s))
            return std::nullopt;
        return settled(r);
    }

    XvfbServer server;
    XClient client;
    TempDir runtime;
    ProgramRun saver;
    Window window = 0;
};

} // namespace testsupport
