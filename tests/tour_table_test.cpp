// The automatic tour, tick by tick: the zoom phase, the eleven pan rows with their shared
// bounds, the wrap of the count, and a key press starting the count again.
#include "tests/input_fixture.h"
#include "viewer/gl_declarations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace testsupport;

namespace {

// A small screen keeps the thousands of redraws quick.
viewer::Form1& tour_viewer() {
    in_process_display({320, 240});
    return fresh_viewer();
}

// Runs ticks until the count reaches `last`, recording the field of view after each.
std::vector<std::int32_t> fov_by_tick(viewer::Form1& f, int last) {
    std::vector<std::int32_t> fov(last + 1, f.view_fov);
    while (f.idle_ticks < last) {
        f.Timer1_Timer();
        fov[f.idle_ticks] = f.view_fov;
    }
    return fov;
}

struct ZoomCase {
    const char* name;
    std::int32_t start;
    std::vector<std::pair<int, std::int32_t>> at_tick; // tick, field of view after it
};

std::ostream& operator<<(std::ostream& os, const ZoomCase& c) {
    return os << c.name;
}

class ZoomPhase : public testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomPhase, WidensThenNarrowsOneDegreePerTick) {
    const ZoomCase& c = GetParam();
    viewer::Form1& f = tour_viewer();
    f.view_fov = c.start;
    auto fov = fov_by_tick(f, 300);
    for (auto [tick, expected] : c.at_tick) EXPECT_EQ(fov[tick], expected) << "tick " << tick;
    // The zoom phase turns nothing until the pan begins at tick 300.
    EXPECT_EQ(f.rot_x, 0);
    EXPECT_EQ(f.rot_y, static_cast<float>(-0.2));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, ZoomPhase,
    testing::Values(
        ZoomCase{"From100",
                 100,
                 {{1, 100},
                  {249, 100},
                  {250, 101},
                  {268, 119},
                  {269, 120},
                  {274, 120},
                  {275, 119},
                  {276, 118},
                  {299, 95},
                  {300, 94}}},
        ZoomCase{"From120", 120, {{249, 120}, {250, 120}, {274, 120}, {275, 119}, {300, 94}}},
        ZoomCase{"From60", 60, {{249, 60}, {250, 61}, {274, 85}, {275, 85}, {299, 61}, {300, 60}}},
        ZoomCase{"From90", 90, {{274, 115}, {275, 115}, {300, 90}}}),
    [](const auto& info) { return std::string(info.param.name); });

// One tick at `tick` from known angles: which rows apply, each rounded to single precision
// on its own.
struct PanCase {
    int tick;
    std::vector<double> rot_x_steps;
    std::vector<double> rot_y_steps;
};

float after_steps(float angle, const std::vector<double>& steps) {
    for (double s : steps) angle = static_cast<float>(static_cast<double>(angle) + s);
    return angle;
}

std::ostream& operator<<(std::ostream& os, const PanCase& c) {
    return os << "tick " << c.tick;
}

class PanRows : public testing::TestWithParam<PanCase> {};

TEST_P(PanRows, ApplyEveryRowWhoseRangeHoldsTheCount) {
    const PanCase& c = GetParam();
    viewer::Form1& f = tour_viewer();
    const float x0 = 1000.3f, y0 = -123.7f;
    f.rot_x = x0;
    f.rot_y = y0;
    f.view_fov = 77;
    f.idle_ticks = c.tick - 1;
    f.Timer1_Timer();
    EXPECT_EQ(f.rot_x, after_steps(x0, c.rot_x_steps));
    EXPECT_EQ(f.rot_y, after_steps(y0, c.rot_y_steps));
    EXPECT_EQ(f.view_fov, 77);
    EXPECT_EQ(f.idle_ticks, c.tick == 3500 ? 300 : c.tick);
}

INSTANTIATE_TEST_SUITE_P(Ticks, PanRows,
                         testing::Values(PanCase{301, {}, {-0.2}}, PanCase{450, {}, {-0.2}},
                                         PanCase{600, {-0.2}, {-0.2}}, PanCase{750, {-0.2}, {}},
                                         PanCase{900, {-0.2}, {0.1}}, PanCase{1000, {}, {0.1}},
                                         PanCase{1200, {}, {0.1, 0.1}}, PanCase{1300, {}, {0.1}},
                                         PanCase{1500, {-0.2}, {0.1}}, PanCase{1600, {-0.2}, {}},
                                         PanCase{1800, {-0.2, -0.1}, {}}, PanCase{2000, {-0.1}, {}},
                                         PanCase{2100, {-0.1}, {0.2}}, PanCase{2200, {}, {0.2}},
                                         PanCase{2400, {0.4}, {0.2}}, PanCase{2500, {0.4}, {}},
                                         PanCase{2900, {0.4}, {0.4}}, PanCase{3000, {}, {0.4}},
                                         PanCase{3500, {}, {0.4}}),
                         [](const auto& info) { return "Tick" + std::to_string(info.param.tick); });

TEST(PanCycle, WrapsFrom3500To300AndRepeats) {
    viewer::Form1& f = tour_viewer();
    f.idle_ticks = 300;
    f.view_fov = 94;
    std::vector<int> counts;
    for (int i = 0; i < 3200; ++i) {
        f.Timer1_Timer();
        counts.push_back(f.idle_ticks);
    }
    EXPECT_EQ(counts.front(), 301);
    EXPECT_EQ(counts[3198], 3499);
    EXPECT_EQ(counts.back(), 300);
    // One cycle turns 300.8 degrees about Y and 49.9 about X in exact decimals; the angles
    // are single-precision sums, each step rounded on its own.
    EXPECT_EQ(f.rot_y, 300.79730224609375f);
    EXPECT_EQ(f.rot_x, 49.89948654174805f);
    EXPECT_EQ(f.view_fov, 94);

    // The next tick counts 301 and applies row 3 alone; the zoom does not come back.
    float x = f.rot_x, y = f.rot_y;
    f.Timer1_Timer();
    EXPECT_EQ(f.idle_ticks, 301);
    EXPECT_EQ(f.rot_x, x);
    EXPECT_EQ(f.rot_y, static_cast<float>(static_cast<double>(y) - 0.2));
    EXPECT_EQ(f.view_fov, 94);
}

TEST(IdleCount, AKeyPressStartsTheTourOver) {
    viewer::Form1& f = tour_viewer();
    f.idle_ticks = 1700;
    f.Timer1_Timer();
    ASSERT_NE(f.rot_x, 0);
    press(f.Picture1.hWnd(), 'Q');
    EXPECT_EQ(f.idle_ticks, 0);
    ViewState before = view_state(f);
    for (int i = 0; i < 249; ++i) f.Timer1_Timer();
    ViewState after = view_state(f);
    EXPECT_EQ(after.idle_ticks, 249);
    after.idle_ticks = 0;
    EXPECT_EQ(after, before);
    f.Timer1_Timer();
    EXPECT_EQ(f.view_fov, 101);
}

TEST(IdleCount, TheWheelLeavesItAlone) {
    viewer::Form1& f = tour_viewer();
    f.idle_ticks = 248;
    wheel(f.Picture1.hWnd(), -120);
    EXPECT_EQ(f.view_fov, 104);
    f.Timer1_Timer();
    f.Timer1_Timer();
    EXPECT_EQ(f.idle_ticks, 250);
    EXPECT_EQ(f.view_fov, 105);
}

} // namespace
