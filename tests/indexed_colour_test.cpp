// The toolkit's own windows on a screen of 256 indexed colours (8 bits, PseudoColor; no
// OpenGL there): each shows the same texts, icon, buttons and picture as on a 24-bit screen,
// in the nearest colours that the screen's colormap can give.
#include "tests/password_fixture.h"
#include "tests/support/process.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace testsupport {
namespace {

struct Shown {
    const char* name;
    std::string mode;
    std::string caption;
};

void PrintTo(const Shown& c, std::ostream* os) {
    *os << c.name;
}

const Shown kCases[] = {
    // Without OpenGL the saver can only tell the user so.
    {"FatalErrorBox", "/S", "Fatal Error In Tobrenza Sanal Tur"},
    {"Settings", "/C", "Tobrenza Ekran Koruyucusu"},
    {"PasswordDialog", "/A", "Parola Değiştir"},
};

// A window as it shows, with the places of its parts within it.
struct Seen {
    Image image;
    std::vector<Rect> parts;
};

Seen show(const Shown& c, int depth) {
    SCOPED_TRACE(std::to_string(depth) + "-bit screen");
    PrivateConfig config;
    XvfbServer server(XvfbOptions{.width = 1024, .height = 768, .glx = false, .depth = depth});
    XClient x(server);
    Visual* visual = DefaultVisual(x.display(), DefaultScreen(x.display()));
    EXPECT_EQ(visual->c_class, depth == 8 ? PseudoColor : TrueColor);
    Env env = server.env();
    env["HOME"] = config.home.path();
    ProgramRun program({c.mode}, env);
    auto found = x.wait_for_window(c.caption);
    Seen seen;
    if (found.size() != 1 || !x.wait_viewable(found[0])) {
        ADD_FAILURE() << "no window \"" << c.caption << "\"\n" << program.stderr_text();
        return seen;
    }
    Window w = found[0];
    seen.image = x.painted(w);
    auto area = x.geometry(w);
    for (Window part : x.children(w))
        if (auto g = x.geometry(part))
            seen.parts.push_back({g->x - area->x, g->y - area->y, g->w, g->h});
    return seen;
}

// The pixels of `r` that stand out from its mean colour: letters, lines, the picture.
long ink(const Image& image, Rect r) {
    return image.count_unlike(r, image.mean(r), 60);
}

class IndexedColours : public testing::TestWithParam<Shown> {};

TEST_P(IndexedColours, ShowWhatTrueColoursShow) {
    const Seen wide = show(GetParam(), 24);
    const Seen indexed = show(GetParam(), 8);
    ASSERT_FALSE(wide.parts.empty());
    ASSERT_EQ(indexed.parts, wide.parts);
    ASSERT_EQ(indexed.image.w, wide.image.w);
    ASSERT_EQ(indexed.image.h, wide.image.h);
    std::vector<Rect> areas = wide.parts;
    areas.push_back(wide.image.bounds());
    for (const Rect& r : areas) {
        SCOPED_TRACE("part at " + std::to_string(r.x) + "," + std::to_string(r.y) + " " +
                     std::to_string(r.w) + "x" + std::to_string(r.h));
        EXPECT_LE(colour_distance(indexed.image.mean(r), wide.image.mean(r)), 16)
            << to_string(indexed.image.mean(r)) << " for " << to_string(wide.image.mean(r));
        const long wide_ink = ink(wide.image, r), indexed_ink = ink(indexed.image, r);
        EXPECT_GE(indexed_ink, wide_ink * 2 / 3);
        EXPECT_LE(indexed_ink, wide_ink * 3 / 2 + 4);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, IndexedColours, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace testsupport
