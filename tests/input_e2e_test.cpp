// Keys, the mouse and the wheel as a user gives them, and what the screen then shows.
#include "assets/assets.h"
#include "platform/forms/picture.h"
#include "tests/saver_e2e.h"

#include <X11/keysym.h>

#include <chrono>
#include <cmath>
#include <limits>

using namespace testsupport;

namespace {

constexpr int kW = 1280, kH = 1024;
// A band through the middle of the screen, clear of the help panel's rows.
constexpr Rect kMiddleBand{0, 262, kW, 100};

double brightness(RGB c) {
    return (c.r + c.g + c.b) / 3.0;
}

// The shift d (in pixels, along x or y) for which `after` at p best matches `before` at
// p - d, over the middle part of the images.
int best_shift(const Image& before, const Image& after, bool along_x, int max_shift) {
    auto grey = [](const Image& im, int x, int y) {
        RGB c = im.pixel(x, y);
        return c.r + c.g + c.b;
    };
    int best = 0;
    double best_cost = std::numeric_limits<double>::max();
    for (int d = -max_shift; d <= max_shift; ++d) {
        double cost = 0;
        long n = 0;
        for (int y = max_shift; y < before.h - max_shift; y += 2)
            for (int x = max_shift; x < before.w - max_shift; x += 2) {
                int bx = along_x ? x - d : x, by = along_x ? y : y - d;
                cost += std::abs(grey(after, x, y) - grey(before, bx, by));
                ++n;
            }
        if (n && cost / n < best_cost) {
            best_cost = cost / n;
            best = d;
        }
    }
    return best;
}

class Input : public testing::Test {
  protected:
    void SetUp() override {
        // The tour never starts: the view stays as the saver loads it, field of view 100.
        s.emplace(XvfbOptions{kW, kH}, /*hold_tour=*/true);
        ASSERT_TRUE(s->window);
        ASSERT_TRUE(s->wait_banner_gone());
        Image first = s->settled(Rect{0, 0, kW, kH});
        ASSERT_FALSE(first.is_uniform(Rect{0, 0, kW, kH}, 8)) << "no panorama on the screen";
    }
    XClient& client() { return s->client; }
    std::optional<SaverSession> s;
};

TEST_F(Input, PageKeysAndTheWheelZoomInStepsOfThreeAndFour) {
    Image at100 = s->settled(kMiddleBand);
    for (int i = 0; i < 4; ++i) client().press_key(XK_Page_Up);
    std::optional<Image> at88 = s->changed(at100, kMiddleBand);
    ASSERT_TRUE(at88) << "Page Up changed nothing";
    for (int i = 0; i < 4; ++i) client().press_key(XK_Page_Down);
    EXPECT_TRUE(s->returns_to(at100, kMiddleBand)) << "Page Down did not undo Page Up";

    // Three wheel notches away from the user narrow the view by 12 degrees, as four Page Ups.
    client().press_key(XK_a);
    client().wheel(Wheel::up, 3);
    EXPECT_TRUE(s->returns_to(*at88, kMiddleBand))
        << "three wheel steps away did not give the field of view of four Page Ups";
    client().wheel(Wheel::down, 3);
    EXPECT_TRUE(s->returns_to(at100, kMiddleBand))
        << "three wheel steps back did not return to the start";
    EXPECT_TRUE(s->saver.running());
}

TEST_F(Input, MovingTheMouseTurnsTheView) {
    // Around the middle, where a turn moves the picture almost evenly.
    constexpr Rect band{440, 312, 400, 400};
    client().move_pointer(600, 500); // the first step centres the pointer
    ASSERT_TRUE(wait_until(
        [&] {
            return client().pointer_position() == std::pair{640, 512};
        },
        kPatience));
    Image before = s->settled(band);

    // 80 pixels to the right: 10 degrees, applied at the next movement.
    client().move_pointer(720, 512);
    ASSERT_TRUE(s->input_handled());
    client().move_pointer(721, 512);
    ASSERT_TRUE(s->input_handled());
    std::optional<Image> turned = s->changed(before, band);
    ASSERT_TRUE(turned) << "the view did not turn";
    int dx = best_shift(before, *turned, true, 120);
    EXPECT_LE(dx, -60) << "the panorama should move left by about 80 pixels";
    EXPECT_GE(dx, -110);

    // 40 pixels down: 5 degrees, the panorama moves up.
    before = *turned;
    client().move_pointer(721, 552);
    ASSERT_TRUE(s->input_handled());
    client().move_pointer(721, 553);
    ASSERT_TRUE(s->input_handled());
    turned = s->changed(before, band);
    ASSERT_TRUE(turned) << "the view did not tilt";
    int dy = best_shift(before, *turned, false, 80);
    EXPECT_LE(dy, -28) << "the panorama should move up by about 38 pixels";
    EXPECT_GE(dy, -50);
    EXPECT_TRUE(s->saver.running());
}

TEST_F(Input, HelpPanelShowsTheKeyMapCentredUntilF9) {
    Image before = s->settled(Rect{0, 0, kW, kH});
    client().press_key(XK_F1);
    std::optional<Window> panel;
    ASSERT_TRUE(wait_until([&] { return (panel = s->help_panel()).has_value(); }, kPatience));
    EXPECT_EQ(client().geometry(*panel), (Rect{315, 367, 650, 290}));

    // Inside its border the panel shows the key map image at its own size.
    const Rect inner{317, 369, 646, 286};
    Image expected = key_map_corner(inner.w, inner.h);
    EXPECT_TRUE(wait_until(
        [&] {
            return differing_pixels(client().grab(inner), expected, 16) < inner.w * inner.h / 100;
        },
        kPatience))
        << "the panel does not show the key map";

    client().press_key(XK_F9);
    EXPECT_TRUE(wait_until([&] { return !s->help_panel(); }, kPatience));
    EXPECT_TRUE(s->returns_to(before, Rect{0, 0, kW, kH}))
        << "the panorama did not come back under the panel";
    EXPECT_TRUE(s->saver.running());
}

TEST_F(Input, EscShowsThePanelThenEndsTheProgram) {
    client().press_key(XK_Escape);
    EXPECT_TRUE(wait_until([&] { return s->help_panel().has_value(); }, kPatience));
    EXPECT_TRUE(s->saver.running());
    client().press_key(XK_Escape);
    EXPECT_EQ(s->saver.wait_exit(kPatience), 0);
}

TEST_F(Input, F10EndsTheProgramAndOtherKeysDoNot) {
    for (KeySym key : {XK_q, XK_5, XK_Return, XK_space, XK_Tab, XK_F11, XK_F12, XK_F9})
        client().press_key(key);
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(s->saver.running());
    EXPECT_FALSE(s->help_panel());
    client().press_key(XK_F10);
    EXPECT_EQ(s->saver.wait_exit(kPatience), 0);
    EXPECT_FALSE(s->saver.killed_by_signal());
}

TEST_F(Input, LightingPresetsTintTheView) {
    const Rect all{0, 0, kW, kH};
    Image plain = s->settled(all);
    struct Tint {
        KeySym key;
        bool red, green, blue;
    };
    // F4 lights green only, F5 red only, F6 blue only.
    for (Tint t : {Tint{XK_F4, false, true, false}, Tint{XK_F5, true, false, false},
                   Tint{XK_F6, false, false, true}}) {
        client().press_key(t.key);
        std::optional<Image> lit = s->changed(plain, all);
        ASSERT_TRUE(lit);
        // The other channels keep only the faint light of the scene's ambient.
        RGB m = lit->mean();
        EXPECT_EQ(m.r > 40, t.red) << to_string(m);
        EXPECT_EQ(m.g > 40, t.green) << to_string(m);
        EXPECT_EQ(m.b > 40, t.blue) << to_string(m);
        EXPECT_LE(std::max({t.red ? 0 : int(m.r), t.green ? 0 : int(m.g), t.blue ? 0 : int(m.b)}),
                  15)
            << to_string(m);
        client().press_key(XK_F3);
        EXPECT_TRUE(s->returns_to(plain, all)) << "F3 did not bring back the true colours";
    }
    // F8 dims the view; F3 brings the true colours back.
    client().press_key(XK_F8);
    std::optional<Image> dim = s->changed(plain, all);
    ASSERT_TRUE(dim);
    EXPECT_LT(brightness(dim->mean()), 0.4 * brightness(plain.mean()));
    client().press_key(XK_F3);
    EXPECT_TRUE(s->returns_to(plain, all));
}

TEST(Tour, StartsByItselfAfterAboutTwoAndAHalfSecondsIdle) {
    SaverSession s(XvfbOptions{kW, kH});
    ASSERT_TRUE(s.window);
    // Above the banner, once the panorama has been drawn there.
    const Rect band{0, 0, kW, 400};
    ASSERT_TRUE(wait_until([&] { return !s.client.grab(band).is_uniform(8); }, kPatience))
        << "no panorama on the screen";
    Image first = s.settled(band);
    ASSERT_TRUE(wait_until([&] { return differing_pixels(s.client.grab(band), first) > 1000; },
                           kPatience, 50ms))
        << "the view never changed by itself";
    auto idle = std::chrono::steady_clock::now() - s.started;

    // 250 ticks of at least 10 ms each, counted from the program's start at the earliest.
    EXPECT_GT(idle, 2s);
    EXPECT_TRUE(s.saver.running());
}

// Every key restarts the tour's count, also keys that no command knows: pressed while the
// tour runs, each one holds the view still for the 250 ticks (2.5 s or more) before the tour
// starts again, where the running tour changes the view at every tick.
struct TourKey {
    const char* name;
    unsigned keycode; // of the standard PC keyboard
};

struct TourKeyGroup {
    const char* name;
    std::vector<std::pair<unsigned, std::vector<unsigned long>>> layout; // changes to the US one
    std::vector<TourKey> keys;
};

std::ostream& operator<<(std::ostream& os, const TourKeyGroup& g) {
    return os << g.name;
}

class TourCount : public testing::TestWithParam<TourKeyGroup> {};

TEST_P(TourCount, EveryKeyRestartsIt) {
    XvfbOptions options{800, 600};
    options.key_symbols = GetParam().layout;
    SaverSession s(options);
    ASSERT_TRUE(s.window);
    ASSERT_TRUE(s.wait_banner_gone());
    const Rect all{0, 0, 800, 600};
    for (const TourKey& key : GetParam().keys) {
        Image still = s.settled(all);
        ASSERT_TRUE(wait_until([&] { return differing_pixels(s.look(all), still) > 1000; },
                               kPatience, 20ms))
            << "the tour did not start before " << key.name;
        s.client.press_keycode(key.keycode);
        EXPECT_TRUE(s.held_still(all, 1s, kPatience)) << key.name << " did not stop the tour";
    }
    EXPECT_TRUE(s.saver.running());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TourCount,
    testing::Values(
        TourKeyGroup{"Punctuation", {}, {{"semicolon", 47}, {"grave", 49}, {"less", 94}}},
        TourKeyGroup{
            "SystemKeys", {}, {{"Menu", 135}, {"Super_L", 133}, {"Super_R", 134}, {"Print", 107}}},
        TourKeyGroup{"LockKeys",
                     {},
                     {{"Scroll_Lock", 78}, {"KP_Begin", 84}, {"Num_Lock", 77}, {"XF86Eject", 169}}},
        TourKeyGroup{"TurkishLetters",
                     {{34, {XK_gbreve, XK_Gbreve}},
                      {35, {XK_udiaeresis, XK_Udiaeresis}},
                      {47, {XK_scedilla, XK_Scedilla}},
                      {31, {XK_idotless, XK_I}}},
                     {{"gbreve", 34}, {"udiaeresis", 35}, {"scedilla", 47}, {"idotless", 31}}},
        TourKeyGroup{"TurkishLettersAltGrAndAKeyWithoutSymbol",
                     {{59, {XK_odiaeresis, XK_Odiaeresis}},
                      {60, {XK_ccedilla, XK_Ccedilla}},
                      {108, {XK_ISO_Level3_Shift}},
                      {248, {NoSymbol}}},
                     {{"odiaeresis", 59}, {"ccedilla", 60}, {"AltGr", 108}, {"no symbol", 248}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The pointer goes back to the middle of the screen, rounded half to even.
struct CentreCase {
    int width;
    int cx;
};

std::ostream& operator<<(std::ostream& os, const CentreCase& c) {
    return os << c.width;
}

class PointerCentre : public testing::TestWithParam<CentreCase> {};

TEST_P(PointerCentre, MarginMovesThePointerToTheMiddle) {
    const int w = GetParam().width;
    SaverSession s(XvfbOptions{w, 768});
    ASSERT_TRUE(s.window);
    const std::pair centre{GetParam().cx, 384};
    s.client.move_pointer(2, 300);
    ASSERT_TRUE(wait_until([&] { return s.client.pointer_position() == centre; }, kPatience));
    // Five pixels from the right edge is outside the margin; four is inside.
    s.client.move_pointer(w - 5, 300);
    ASSERT_TRUE(s.input_handled());
    s.client.move_pointer(w - 5, 301);
    ASSERT_TRUE(s.input_handled());
    EXPECT_EQ(s.client.pointer_position(), (std::pair{w - 5, 301}));
    s.client.move_pointer(w - 4, 301);
    ASSERT_TRUE(s.input_handled());
    s.client.move_pointer(w - 4, 302);
    EXPECT_TRUE(wait_until([&] { return s.client.pointer_position() == centre; }, kPatience));
}

INSTANTIATE_TEST_SUITE_P(Widths, PointerCentre,
                         testing::Values(CentreCase{1365, 682}, CentreCase{1367, 684},
                                         CentreCase{1024, 512}),
                         [](const auto& info) { return std::to_string(info.param.width); });

} // namespace
