// The preview panel lent to a host window: the test is the host, with a window of its own
// X connection, and starts the program with /P and that window's id.
#include "tests/support/process.h"
#include "tests/support/wait.h"
#include "tests/support/x_client.h"
#include "tests/support/xvfb.h"

#include <X11/Xutil.h>

#include <chrono>
#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {
namespace {

constexpr const char* kCaption = "Tobrenza Ekran Koruyucusu";
constexpr RGB kHostColour{40, 90, 160};
constexpr RGB kBlack{0, 0, 0};

// At 15 twips per pixel (Xvfb's 96 dpi) the lines stand at these pixel places from the
// panel's top-left corner, all within 125 × 110 pixels. Their widths are those of Times New
// Roman's letters (or a face with the same metrics) at 19 and 13 pixels.
struct LinePlace {
    int left;
    int top;
    int width;
};
constexpr LinePlace kWhiteLines[] = {
    {32, 0, 37},  // the first half of the name
    {32, 16, 35}, // the second half
    {32, 48, 86}, // "Ekran Koruyucu"
    {40, 64, 74}, // "( Ver.1.0.0.3 )"
};
constexpr LinePlace kRedLine{16, 88, 77};
constexpr int kTextRight = 125;
constexpr int kTextBottom = 110;

bool is_white_text(RGB c) {
    return c.r > 100 && colour_distance(c, RGB{c.r, c.r, c.r}) < 24;
}
bool is_red_text(RGB c) {
    return c.r > 100 && c.g < 40 && c.b < 40;
}

// The smallest rectangle that holds every pixel of `area` that `matches`.
std::optional<Rect> extent(const Image& image, Rect area, const std::function<bool(RGB)>& matches) {
    int x0 = INT_MAX, y0 = INT_MAX, x1 = -1, y1 = -1;
    for (int y = area.y; y < area.y + area.h && y < image.h; ++y)
        for (int x = area.x; x < area.x + area.w && x < image.w; ++x)
            if (matches(image.pixel(x, y))) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return std::nullopt;
    return Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

// The lines of text in the image: each run of rows that hold matching pixels, with the
// horizontal extent of those pixels.
std::vector<Rect> text_lines(const Image& image, const std::function<bool(RGB)>& matches) {
    std::vector<Rect> lines;
    bool in_line = false;
    for (int y = 0; y < image.h; ++y) {
        auto row = extent(image, {0, y, image.w, 1}, matches);
        if (!row) {
            in_line = false;
            continue;
        }
        if (!in_line) lines.push_back(*row);
        in_line = true;
        Rect& line = lines.back();
        int right = std::max(line.x + line.w, row->x + row->w);
        line.x = std::min(line.x, row->x);
        line.w = right - line.x;
        line.h = y - line.y + 1;
    }
    return lines;
}

// A line's ink starts at its place, a little to the right (the letters' side bearing) and
// further down (the room above the capitals and small letters), and is about as wide as
// its letters' advances.
void expect_line_at(const Rect& ink, LinePlace place, const char* what) {
    EXPECT_GE(ink.x, place.left) << what;
    EXPECT_LE(ink.x, place.left + 3) << what;
    EXPECT_GE(ink.y, place.top) << what;
    EXPECT_LE(ink.y, place.top + 10) << what;
    EXPECT_NEAR(ink.w, place.width, 4) << what;
    EXPECT_LE(ink.x + ink.w, kTextRight) << what;
}

struct HostSize {
    int width;
    int height;
    bool window_manager;
    int dpi = 0; // the Xft.dpi resource on the display; 0 leaves it unset (96 dpi)
};

std::string PrintToString(const HostSize& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height) +
           (s.window_manager ? "_managed" : "");
}

// A host window of the test's own with the program's preview in it.
class PreviewTest : public testing::Test {
  protected:
    void start(HostSize size = {152, 112, false}) {
        server_.emplace(XvfbOptions{.width = 640,
                                    .height = 480,
                                    .window_manager = size.window_manager ? WindowManager::openbox
                                                                          : WindowManager::none});
        x_.emplace(*server_);
        if (size.dpi) x_->set_dpi(size.dpi);
        host_ = x_->create_window(60, 50, size.width, size.height, "preview host");
        x_->fill_window(host_, kHostColour);
        program_.emplace(std::vector<std::string>{"/P", std::to_string(host_)}, server_->env());
        auto panel = wait_for_value(
            [&]() -> std::optional<Window> {
                auto kids = x_->children(host_);
                if (kids.size() == 1 && x_->is_viewable(kids[0])) return kids[0];
                return std::nullopt;
            },
            kPatience);
        ASSERT_TRUE(panel) << "no panel came into the host\n" << program_->stderr_text();
        panel_ = *panel;
        auto forms = x_->find_window_by_caption(kCaption);
        ASSERT_EQ(forms.size(), 1u);
        form_ = forms[0];
    }

    // The host's client area as it is on the screen, once the panel has painted its lines.
    Image host_image() {
        auto area = x_->geometry(host_);
        EXPECT_TRUE(area);
        Image image;
        wait_until(
            [&] {
                image = x_->grab(*area);
                return extent(image, image.bounds(), is_red_text).has_value();
            },
            kPatience);
        return image;
    }

    // Waits until the program has ended by itself; fails unless it did so with status 0.
    void expect_clean_exit() {
        auto status = program_->wait_exit(kPatience);
        ASSERT_TRUE(status) << "still running";
        EXPECT_EQ(*status, 0) << program_->stderr_text();
        EXPECT_TRUE(x_->find_window_by_caption(kCaption).empty());
    }

    std::optional<XvfbServer> server_;
    std::optional<XClient> x_;
    Window host_ = 0;
    Window panel_ = 0;
    Window form_ = 0;
    std::optional<ProgramRun> program_;
};

class PanelInHost : public PreviewTest, public testing::WithParamInterface<HostSize> {};

TEST_P(PanelInHost, CoversTheClientAreaAndShowsTheLines) {
    const HostSize size = GetParam();
    ASSERT_NO_FATAL_FAILURE(start(size));

    EXPECT_EQ(x_->parent(panel_), host_);
    EXPECT_EQ(x_->geometry(panel_), x_->geometry(host_));
    // The preview window itself stays hidden and bears the caption.
    EXPECT_NE(form_, panel_);
    EXPECT_EQ(x_->map_state(form_), IsUnmapped);

    Image image = host_image();
    const long all = static_cast<long>(image.w) * image.h;
    EXPECT_EQ(image.count_unlike(image.bounds(), kHostColour, 40), all)
        << "the host shows through the panel";
    // The panel is black beyond its lines; nothing grows or moves with the host's size.
    EXPECT_TRUE(image.is_uniform({kTextRight, 0, image.w - kTextRight, image.h}));
    EXPECT_EQ(image.pixel(image.w - 1, image.h - 1), kBlack);
    if (image.h > kTextBottom) {
        EXPECT_TRUE(image.is_uniform({0, kTextBottom, image.w, image.h - kTextBottom}));
    }

    std::vector<Rect> white = text_lines(image, is_white_text);
    ASSERT_EQ(white.size(), std::size(kWhiteLines));
    for (std::size_t i = 0; i < white.size(); ++i)
        expect_line_at(white[i], kWhiteLines[i], ("white line " + std::to_string(i)).c_str());
    // The red line is one line, but its accents may stand apart from its letters.
    auto red = extent(image, image.bounds(), is_red_text);
    ASSERT_TRUE(red);
    expect_line_at(*red, kRedLine, "red line");
    EXPECT_LE(red->y + red->h, kTextBottom);
    EXPECT_LT(white.back().y + white.back().h, red->y);
}

INSTANTIATE_TEST_SUITE_P(Hosts, PanelInHost,
                         testing::Values(HostSize{152, 112, false}, HostSize{320, 240, true}),
                         [](const auto& info) { return PrintToString(info.param); });

// At every screen resolution the panel takes the host's size in twips by the whole number of
// twips per pixel that the program stores, and the toolkit turns it back into pixels by that
// same number: the panel covers the host exactly, and the lines keep their places in twips.
struct Resolution {
    int dpi;
    int twips_per_pixel; // 1440 / dpi, in whole twips
};

class PanelAtResolution : public PreviewTest, public testing::WithParamInterface<Resolution> {};

TEST_P(PanelAtResolution, CoversTheHostExactlyWithTheLinesInPlace) {
    const auto [dpi, tpp] = GetParam();
    ASSERT_NO_FATAL_FAILURE(start({152, 112, false, dpi}));

    EXPECT_EQ(x_->parent(panel_), host_);
    EXPECT_EQ(x_->geometry(panel_), x_->geometry(host_));
    auto area = x_->geometry(host_);
    ASSERT_TRUE(area);
    // Once painted, the host's area stays the same from one look to the next.
    Image image, again;
    ASSERT_TRUE(wait_until(
        [&] {
            image = x_->grab(*area);
            again = x_->grab(*area);
            return image.rgb == again.rgb && extent(image, image.bounds(), is_white_text);
        },
        kPatience))
        << "the panel never showed its text";
    EXPECT_EQ(image.count_unlike(image.bounds(), kHostColour, 40),
              static_cast<long>(image.w) * image.h)
        << "the host shows through the panel";

    // The two halves of the name, at 480, 0 and 480, 240 twips; their letters grow with the
    // resolution, and so do their side bearings and the room above them.
    const double scale = dpi / 96.0;
    std::vector<Rect> white = text_lines(image, is_white_text);
    ASSERT_GE(white.size(), 2u);
    const int tops[] = {0, 240};
    for (int i = 0; i < 2; ++i) {
        const std::string what = "white line " + std::to_string(i);
        const int left = (480 + tpp / 2) / tpp, top = (tops[i] + tpp / 2) / tpp;
        EXPECT_GE(white[i].x, left) << what;
        EXPECT_LE(white[i].x, left + 3 * scale) << what;
        EXPECT_GE(white[i].y, top) << what;
        EXPECT_LE(white[i].y, top + 10 * scale) << what;
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, PanelAtResolution,
                         testing::Values(Resolution{96, 15}, Resolution{100, 14},
                                         Resolution{120, 12}, Resolution{192, 7}),
                         [](const auto& info) { return std::to_string(info.param.dpi); });

TEST_F(PreviewTest, SaverModeShowsNothingWhileThePreviewRuns) {
    ASSERT_NO_FATAL_FAILURE(start());
    ProgramRun saver({"/S"}, server_->env());
    bool shown = false;
    while (saver.running() && !saver.wait_exit(10ms)) {
        for (Window w : x_->find_window_by_caption(kCaption)) shown |= x_->is_viewable(w);
    }
    auto status = saver.wait_exit(kPatience);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    EXPECT_FALSE(shown);
    EXPECT_EQ(x_->find_window_by_caption(kCaption), std::vector<Window>{form_});
    // The preview goes on.
    EXPECT_TRUE(program_->running());
    EXPECT_EQ(x_->children(host_), std::vector<Window>{panel_});
}

TEST_F(PreviewTest, HostDestroyedEndsTheProcess) {
    ASSERT_NO_FATAL_FAILURE(start());
    x_->destroy_window(host_);
    expect_clean_exit();
}

TEST_F(PreviewTest, HostResizedLeavesThePanelAsItIs) {
    ASSERT_NO_FATAL_FAILURE(start());
    auto before = x_->geometry(panel_);
    for (auto [w, h] : {std::pair{400, 300}, std::pair{100, 80}}) {
        x_->resize_window(host_, w, h);
        std::this_thread::sleep_for(900ms); // two ticks of the preview's timer
        ASSERT_TRUE(program_->running()) << program_->stderr_text();
        EXPECT_EQ(x_->parent(panel_), host_);
        EXPECT_EQ(x_->geometry(panel_), before);
    }
    x_->destroy_window(host_);
    expect_clean_exit();
}

// The host closes the panel, once or twice in a row: the panel goes back into the hidden
// preview window, whole, and the process ends at the next tick.
class CloseMessage : public PreviewTest, public testing::WithParamInterface<int> {};

TEST_P(CloseMessage, TakesThePanelBackAndEndsTheProcess) {
    ASSERT_NO_FATAL_FAILURE(start());
    XSelectInput(x_->display(), panel_, StructureNotifyMask);
    x_->sync();
    for (int i = 0; i < GetParam(); ++i) x_->send_wm_delete(panel_);

    // The panel's own structure events, in order, up to its end with the preview window.
    std::vector<XEvent> events;
    while (auto e = x_->wait_for_event(
               [&](const XEvent& e) {
                   return e.xany.window == panel_ &&
                          (e.type == ReparentNotify || e.type == DestroyNotify);
               },
               kPatience)) {
        events.push_back(*e);
        if (e->type == DestroyNotify) break;
    }
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.back().type, DestroyNotify);
    int reparents = 0;
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
        ASSERT_EQ(events[i].type, ReparentNotify);
        EXPECT_EQ(events[i].xreparent.parent, form_);
        ++reparents;
    }
    // A second close that comes after the tick finds no panel any more.
    EXPECT_GE(reparents, 1);
    EXPECT_LE(reparents, GetParam());

    expect_clean_exit();
    EXPECT_TRUE(x_->window_exists(host_));
    EXPECT_TRUE(x_->children(host_).empty());
    auto area = x_->geometry(host_);
    ASSERT_TRUE(area);
    EXPECT_TRUE(wait_until(
        [&] {
            Image shown = x_->grab(*area);
            return shown.count_unlike(shown.bounds(), kHostColour) == 0;
        },
        kPatience))
        << "the panel stays on the host";
}

INSTANTIATE_TEST_SUITE_P(Closes, CloseMessage, testing::Values(1, 2));

// A handle that names no window: the preview window unloads at its first tick, and nothing
// shows on the screen meanwhile.
struct BadHandle {
    const char* name;
    std::vector<std::string> args; // "<dead>" stands for a window that has been destroyed
};

class BadHandleTest : public testing::TestWithParam<BadHandle> {};

TEST_P(BadHandleTest, EndsQuicklyShowingNothing) {
    XvfbServer server({.width = 320, .height = 240});
    XClient x(server);
    std::vector<std::string> args = GetParam().args;
    for (auto& arg : args) {
        if (arg != "<dead>") continue;
        Window dead = x.create_window(10, 10, 50, 50, "gone");
        x.destroy_window(dead);
        arg = std::to_string(dead);
    }
    Image screen = x.grab_screen();

    ProgramRun program(args, server.env());
    // The preview window loads, then ends by itself.
    bool loaded = false;
    wait_until(
        [&] {
            loaded = !x.find_window_by_caption(kCaption).empty();
            return loaded || !program.running();
        },
        kPatience, 20ms);
    Image during = x.grab_screen();
    auto status = program.wait_exit(kPatience);

    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(*status, 0) << program.stderr_text();
    ASSERT_TRUE(loaded) << "the preview window never loaded";
    EXPECT_EQ(during.rgb, screen.rgb);
    EXPECT_EQ(x.grab_screen().rgb, screen.rgb);
    EXPECT_TRUE(x.find_window_by_caption(kCaption).empty());
}

INSTANTIATE_TEST_SUITE_P(Handles, BadHandleTest,
                         testing::Values(BadHandle{"NoNumber", {"/P"}},
                                         BadHandle{"Zero", {"/P", "0"}},
                                         BadHandle{"ColonBeforeNumber", {"/P:567"}},
                                         BadHandle{"DestroyedWindow", {"/P", "<dead>"}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace testsupport
