// End-to-end helpers for the input tests: the screen saver running on its own X server,
// and comparisons of what it shows.
#pragma once

#include "assets/assets.h"
#include "platform/forms/picture.h"
#include "tests/support/process.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <X11/keysym.h>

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

// The top-left `width` × `height` pixels of the key map image, as the help panel and the
// settings window show it.
inline Image key_map_corner(int width, int height) {
    forms::StdPicture key_map(assets::help_panel().data, assets::help_panel().size);
    EXPECT_EQ(key_map.width(), 650);
    Image corner{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                corner.rgb.push_back(key_map.rgb()[(y * key_map.width() + x) * 3 + k]);
    return corner;
}

// The screen saver started with /S, once its window covers the screen. With `hold_tour`,
// every look at the screen, from the start on, first presses Shift: a key that restarts the
// tour's count and changes nothing else. The count runs from the window's creation, so the
// tour would otherwise move the view during the banner's five seconds, or while a test
// compares what it sees with what it saw seconds earlier.
struct SaverSession {
    explicit SaverSession(XvfbOptions options, bool hold_tour = false)
        : server(options), client(server), saver({"/S"}, server.env()), hold_tour(hold_tour) {
        EXPECT_TRUE(wait_until(
            [&] {
                restart_tour_count();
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
            kPatience))
            << "the screen saver showed no full-screen window\n"
            << saver.stderr_text();
    }

    // Waits until the quality banner has gone (five seconds after start).
    bool wait_banner_gone() {
        return wait_until(
            [&] {
                restart_tour_count();
                for (Window surface : client.children(window))
                    for (Window c : client.children(surface)) {
                        auto g = client.geometry(c);
                        if (g && g->w == 610 && g->h == 80 && client.is_viewable(c)) return false;
                    }
                return true;
            },
            kPatience, 50ms);
    }

    // The help panel's window while it is shown.
    std::optional<Window> help_panel() {
        for (Window c : client.children(window)) {
            auto g = client.geometry(c);
            if (g && g->w == 650 && g->h == 290 && client.is_viewable(c)) return c;
        }
        return std::nullopt;
    }

    void restart_tour_count() {
        if (hold_tour) client.press_key(XK_Shift_L);
    }

    // What the screen shows in `r`.
    Image look(Rect r) {
        restart_tour_count();
        return client.grab(r);
    }

    // What the screen shows in `r` once it holds still for `hold`; std::nullopt when it does
    // not within `limit`.
    std::optional<Image> held_still(Rect r, std::chrono::milliseconds hold,
                                    std::chrono::milliseconds limit) {
        Image last = look(r);
        auto since = std::chrono::steady_clock::now();
        bool held = wait_until(
            [&] {
                Image now = look(r);
                if (now.rgb != last.rgb) {
                    last = std::move(now);
                    since = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - since >= hold;
            },
            limit, 50ms);
        if (!held) return std::nullopt;
        return last;
    }

    // What the screen shows in `r` once it holds still for `hold`, or at last.
    Image settled(Rect r, std::chrono::milliseconds hold = 300ms) {
        std::optional<Image> still = held_still(r, hold, 5s);
        return still ? std::move(*still) : look(r);
    }

    // What the screen shows in `r` once the saver has handled all input sent so far, and the
    // screen has changed from `before` and holds still again; std::nullopt when it does not
    // change. Waiting for the input first keeps a slow saver's halfway view from passing for
    // the final one.
    std::optional<Image> changed(const Image& before, Rect r) {
        if (!input_handled()) return std::nullopt;
        if (!wait_until([&] { return differing_pixels(look(r), before) > 1000; }, kPatience))
            return std::nullopt;
        return settled(r);
    }

    // Waits until the saver has handled all input sent so far: it handles input in order, and
    // F1 shows the help panel, which F9 hides again. The saver acts at each mouse movement on
    // where the pointer was at the one before, and takes a burst of movements as its latest
    // one, so a test waits here between movements that must count as two.
    bool input_handled() {
        client.press_key(XK_F1);
        if (!wait_until([&] { return help_panel().has_value(); }, kPatience)) return false;
        client.press_key(XK_F9);
        return wait_until([&] { return !help_panel(); }, kPatience);
    }

    // Whether the screen in `r` comes back to `expected`: fewer than 50 pixels differ.
    bool returns_to(const Image& expected, Rect r) {
        return wait_until([&] { return differing_pixels(look(r), expected) < 50; }, kPatience);
    }

    XvfbServer server;
    XClient client;
    // Taken just before the saver starts: its view and its tour's count start later.
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    ProgramRun saver;
    Window window = 0;
    bool hold_tour = false;
};

} // namespace testsupport
