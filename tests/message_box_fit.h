// Message boxes whose prompts are too long or too tall for the screen, opened in-process and
// read from the X server while they show: the box stays inside the work area, its text part
// keeps the whole prompt as its caption, and the lines drawn use the room there is.
#pragma once

#include "platform/forms/canvas.h"
#include "platform/forms/message_box.h"
#include "platform/win/message_loop.h"
#include "tests/support/wait.h"
#include "tests/support/x_client.h"
#include "tests/viewer_fixture.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

namespace testsupport {

// `count` characters, two-byte letters among them, so that a cut in the middle of one shows.
inline std::string letters(int count) {
    static const char* const kCycle[] = {"a", "ç", "d", "ğ", "e", "ı", "k", "ö", "r", "ş"};
    std::string s;
    for (int i = 0; i < count; ++i) s += kCycle[i % 10];
    return s;
}

// A path of about `length` characters made of many short folders.
inline std::string long_path(std::size_t length) {
    std::string path;
    for (int i = 1; path.size() < length; ++i) path += "/klasör-" + std::to_string(i);
    return path;
}

inline std::string many_lines(int count) {
    std::string s = "Satır 1";
    for (int i = 2; i <= count; ++i) s += "\r\nSatır " + std::to_string(i);
    return s;
}

// What the box's drawn text must do with the room it has.
enum class Room {
    unchanged, // a short prompt: one line, the box as large as it always was
    width,     // wrapped lines that reach across most of the box
    height,    // as many lines as the work area holds
};

struct FitCase {
    const char* name;
    std::string prompt;
    int style;
    Room room;
    int min_lines; // lines the text part is at least tall
};

inline void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

inline const FitCase kFitCases[] = {
    {"ThreeLongNamesOnOneLine",
     "Klasörle birlikte içindekiler de silinir: " + letters(201) + ", " + letters(201) + ", " +
         letters(201) + ".",
     forms::vbOKOnly, Room::width, 4},
    {"FourThousandCharacterPath", "Parola dosyası kullanılamıyor:\n" + long_path(4000),
     forms::vbCritical, Room::width, 10},
    {"LongNameWithoutSlash", letters(300), forms::vbOKOnly, Room::width, 1},
    {"TwoHundredLines", many_lines(200), forms::vbCritical, Room::height, 20},
    {"ShortPrompt", "Kısa bir ileti.", forms::vbOKOnly, Room::unchanged, 1},
};

// The box as the X server shows it.
struct BoxView {
    Window box = 0;
    Rect outer;          // with the frame that a window manager puts around it
    Rect client;         // the box's own area
    Rect text;           // its Static part
    std::string caption; // the Static part's
    bool painted = false;
};

// The part of the screen that windows may take, as the window manager says on the root.
inline Rect work_area(XClient& x) {
    const Rect screen{0, 0, x.screen_width(), x.screen_height()};
    auto areas = x.property_cardinals(x.root(), "_NET_WORKAREA");
    auto desktop = x.property_cardinals(x.root(), "_NET_CURRENT_DESKTOP");
    const std::size_t at =
        desktop && !desktop->empty() ? 4 * static_cast<std::size_t>((*desktop)[0]) : 0;
    if (!areas || areas->size() < at + 4) return screen;
    return {int((*areas)[at]), int((*areas)[at + 1]), int((*areas)[at + 2]), int((*areas)[at + 3])};
}

inline std::optional<Rect> on_screen(XClient& x, Rect r) {
    const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
    const int x1 = std::min(r.x + r.w, x.screen_width()),
              y1 = std::min(r.y + r.h, x.screen_height());
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// Whether any of `r` on the screen is dark as letters are.
inline bool has_ink(XClient& x, Rect r) {
    auto seen = on_screen(x, r);
    if (!seen) return false;
    const Image image = x.grab(*seen);
    return image.count_unlike(image.bounds(), RGB{0, 0, 0}, 100) < long{image.w} * image.h;
}

inline std::optional<BoxView> read_box(XClient& x, const std::string& title) {
    for (Window w : x.find_window_by_caption(title)) {
        auto kind = x.wm_class(w);
        if (!kind || kind->class_name != "Tobrenza" || !x.is_viewable(w)) continue;
        BoxView v;
        v.box = w;
        Window top = w;
        for (auto p = x.parent(top); p && *p != x.root(); p = x.parent(top)) top = *p;
        auto client = x.geometry(w), outer = x.geometry(top);
        if (!client || !outer) return std::nullopt;
        v.client = *client;
        v.outer = *outer;
        for (Window c : x.children(w)) {
            if (x.wm_class(c).value_or(WmClass{}).class_name != "Static") continue;
            auto g = x.geometry(c);
            if (!g) return std::nullopt;
            v.text = *g;
            v.caption = x.caption(c).value_or("");
            v.painted = !on_screen(x, *g) || has_ink(x, *g);
        }
        return v;
    }
    return std::nullopt;
}

// Shows the box and reads it once it has painted its text and two reads agree; then closes it.
inline BoxView show_box(XClient& x, const FitCase& c) {
    const std::string title = std::string("Sığma denemesi ") + c.name;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    std::optional<BoxView> last;
    bool closed = false;
    auto id = platform::win::set_timer(20, [&] {
        if (closed) return;
        auto now = read_box(x, title);
        const bool settled = now && last && now->painted && now->outer == last->outer &&
                             now->client == last->client && now->text == last->text;
        if (now) last = now;
        if (!last || (!settled && std::chrono::steady_clock::now() < deadline)) return;
        closed = true;
        x.send_wm_delete(last->box);
    });
    forms::MsgBox(c.prompt, c.style, title);
    platform::win::kill_timer(id);
    return last.value_or(BoxView{});
}

inline bool inside(Rect inner, Rect outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
}

// Opens the case's box on the in-process display, `server`, and checks it against the work area.
inline void expect_box_fits(const XvfbServer& server, const FitCase& c) {
    XClient x(server);
    const Rect area = work_area(x);
    const BoxView v = show_box(x, c);
    ASSERT_NE(v.box, 0u) << "no box came";
    ASSERT_TRUE(v.painted) << "the box never drew its text";
    EXPECT_GE(v.outer.x, 0);
    EXPECT_GE(v.outer.y, 0);
    EXPECT_TRUE(inside(v.outer, area)) << "the box " << v.outer << " leaves the work area " << area;
    EXPECT_TRUE(inside(v.text, v.client))
        << "the text " << v.text << " leaves the box " << v.client;
    EXPECT_EQ(v.caption, c.prompt) << "the text part's caption is not the whole prompt";

    // The box's font, Sans 9 pt, at the display's 96 dpi.
    const forms::Font font{"Sans", 9.0f, false, false, 0};
    const int line = forms::Canvas::measure(" ", font).height;
    ASSERT_GT(line, 0);
    EXPECT_GE(v.text.h, c.min_lines * line);
    EXPECT_EQ(v.text.h % line, 0) << "the text part is not as tall as whole lines";
    switch (c.room) {
    case Room::unchanged: {
        const int width = forms::Canvas::measure(c.prompt, font).width;
        EXPECT_EQ(v.text.h, line);
        EXPECT_EQ(v.text.w, width + 4);
        EXPECT_EQ(v.client.w, std::max(220, 20 + width + 24));
        EXPECT_EQ(v.client.h, 20 + line + 20 + 26 + 14);
        break;
    }
    case Room::width: {
        EXPECT_GT(v.text.w, area.w / 2) << "the lines leave most of the width unused";
        const Rect right_quarter{v.text.x + v.text.w * 3 / 4, v.text.y, v.text.w / 4, v.text.h};
        EXPECT_TRUE(has_ink(x, right_quarter)) << "no text drawn near the right edge";
        break;
    }
    case Room::height:
        EXPECT_GT(v.outer.h + line, area.h) << "lines left out that the work area had room for";
        break;
    }
}

} // namespace testsupport
