// Windows of the forms toolkit uncovered by another program's window: each exposure repaints
// what was covered to exactly what it showed before, and nothing else changes, however often
// it happens.
#include "tests/password_fixture.h"
#include "tests/saver_e2e.h"
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <optional>
#include <string>
#include <vector>

namespace testsupport {
namespace {

constexpr RGB kCoverColour{0, 160, 80};

struct Exposed {
    const char* name;
    bool glx;
    // The program's switch; /P is given a host window of the test's own and shows its panel
    // there.
    std::string mode;
    std::string caption; // the window to uncover, found by its caption (not for /P)
    Rect cover;          // over part of a text, relative to the window looked at
};

void PrintTo(const Exposed& c, std::ostream* os) {
    *os << c.name;
}

const Exposed kCases[] = {
    {"PreviewPanel", true, "/P", "", {40, 6, 20, 20}},
    {"PasswordDialog", true, "/A", "Parola Değiştir", {8, 14, 30, 20}},
    {"FatalErrorBox", false, "/S", "Fatal Error In Tobrenza Sanal Tur", {60, 18, 40, 20}},
};

class Exposure : public testing::TestWithParam<Exposed> {};

TEST_P(Exposure, RepaintsTheUncoveredPartAsItWasAndLeavesTheRestAlone) {
    const Exposed& c = GetParam();
    PrivateConfig config;
    XvfbServer server(XvfbOptions{.width = 1024, .height = 768, .glx = c.glx});
    XClient x(server);
    Env env = server.env();
    env["HOME"] = config.home.path();
    std::vector<std::string> args{c.mode};
    Window host = 0;
    if (c.mode == "/P") {
        host = x.create_window(60, 50, 152, 112, "preview host");
        args.push_back(std::to_string(host));
    }
    ProgramRun program(args, env);

    std::optional<Window> found = wait_for_value(
        [&]() -> std::optional<Window> {
            std::vector<Window> windows =
                host ? x.children(host) : x.find_window_by_caption(c.caption);
            if (windows.size() == 1 && x.is_viewable(windows[0])) return windows[0];
            return std::nullopt;
        },
        kPatience);
    ASSERT_TRUE(found) << program.stderr_text();
    Window shown = *found;
    ASSERT_TRUE(x.wait_viewable(shown));
    const Image before = x.painted(shown);
    auto area = x.geometry(shown);
    ASSERT_TRUE(area);
    const Rect local = c.cover;
    const Rect on_screen{area->x + local.x, area->y + local.y, local.w, local.h};
    ASSERT_FALSE(before.is_uniform(local)) << "the cover should hide part of a text";

    Window cover = x.create_window(on_screen.x, on_screen.y, on_screen.w, on_screen.h, "cover");
    x.fill_window(cover, kCoverColour);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE("cover " + std::to_string(round));
        x.map_window(cover);
        ASSERT_TRUE(
            wait_until([&] { return x.grab(on_screen).mean() == kCoverColour; }, kPatience));
        x.unmap_window(cover);
        Image after;
        ASSERT_TRUE(wait_until(
            [&] {
                after = x.grab(*area);
                return after.rgb == before.rgb;
            },
            kPatience))
            << differing_pixels(after, before, 0) << " differ from what the window showed before";
    }
    ASSERT_TRUE(program.running()) << program.stderr_text();
}

INSTANTIATE_TEST_SUITE_P(Windows, Exposure, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace testsupport
