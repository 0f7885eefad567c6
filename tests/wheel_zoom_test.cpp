// The mouse wheel on the drawing surface: one step of 4 degrees per message within 60 to
// 120, every message handed on to the surface's previous window procedure.
#include "tests/input_fixture.h"
#include "viewer/wheel_hook.h"

#include <gtest/gtest.h>

#include <vector>

using namespace testsupport;

namespace {

HWND surface() {
    return viewer::Form1::instance().Picture1.hWnd();
}

// from is the starting field of view, distance the signed wheel delta, state the key-and-button
// word, and after_each the expected field of view after each message; its length sets how many
// messages are sent.
struct WheelCase {
    const char* name;
    std::int32_t from;
    int distance;
    WORD state;
    std::vector<std::int32_t> after_each;
};

std::ostream& operator<<(std::ostream& os, const WheelCase& c) {
    return os << c.name;
}

class WheelSteps : public testing::TestWithParam<WheelCase> {};

TEST_P(WheelSteps, OneStepOfFourPerMessage) {
    const WheelCase& c = GetParam();
    viewer::Form1& f = fresh_viewer();
    f.view_fov = c.from;
    // Nonzero so that any reset of this count by the wheel would show in the comparison below.
    f.idle_ticks = 123;
    ViewState before = view_state(f);
    for (std::size_t i = 0; i < c.after_each.size(); ++i) {
        wheel(surface(), c.distance, c.state);
        EXPECT_EQ(f.view_fov, c.after_each[i]) << "message " << i + 1;
    }
    // Nothing but the field of view changes; the tour's count goes on.
    ViewState after = view_state(f);
    // Only the field of view may differ; copying it back lets one equality check cover all other
    // state.
    after.view_fov = before.view_fov;
    EXPECT_EQ(after, before);
}

constexpr WORD kShiftCtrlLeft = MK_SHIFT | MK_CONTROL | MK_LBUTTON;

// A negative distance widens by 4 up to 120, and a positive or zero one narrows by 4 down to 60;
// from 118 the view stops at 120, not 122; the distance's size, modifiers and buttons never change
// the step.
INSTANTIATE_TEST_SUITE_P(
    Messages, WheelSteps,
    testing::Values(WheelCase{"TowardUserFrom100", 100, -120, 0, {104, 108, 112, 116, 120, 120}},
                    WheelCase{
                        "AwayFrom100", 100, 120, 0, {96, 92, 88, 84, 80, 76, 72, 68, 64, 60, 60}},
                    WheelCase{"TowardUserFrom118", 118, -120, 0, {120}},
                    WheelCase{"AwayFrom63", 63, 120, 0, {60}},
                    WheelCase{"NoDistanceNarrows", 100, 0, 0, {96}},
                    WheelCase{"TwoNotchesOneStep", 100, -240, 0, {104}},
                    WheelCase{"PartOfANotchOneStep", 100, -40, 0, {104}},
                    WheelCase{"AwayTwoNotchesOneStep", 100, 240, 0, {96}},
                    WheelCase{"ModifiersAndButtonsIgnoredToward", 100, -120, kShiftCtrlLeft, {104}},
                    WheelCase{"ModifiersAndButtonsIgnoredAway", 100, 120, 0xFFFF, {96}}),
    [](const auto& info) { return std::string(info.param.name); });

// A stand-in for the surface's previous procedure that records what reaches it.
struct Seen {
    UINT msg;
    WPARAM wp;
    std::int32_t fov_then;
};
// Global because recording_proc is a plain function pointer with nowhere else to keep its record.
std::vector<Seen> g_seen;

LRESULT recording_proc(HWND, UINT msg, WPARAM wp, LPARAM) {
    g_seen.push_back({msg, wp, viewer::Form1::instance().view_fov});
    // A distinctive return value shows whether the hook passes the previous procedure's answer
    // back.
    return 4711;
}

TEST(WheelHook, HandsEveryMessageOnAfterTheZoomAndReturnsItsAnswer) {
    viewer::Form1& f = fresh_viewer();
    const LONG_PTR previous = viewer::wheel_old_proc;
    viewer::wheel_old_proc = reinterpret_cast<LONG_PTR>(&recording_proc);
    g_seen.clear();

    LRESULT wheel_answer = wheel(surface(), -120);
    LRESULT key_answer = SendMessageA(surface(), WM_KEYDOWN, VK_RIGHT, 1);
    LRESULT paint_answer = SendMessageA(surface(), WM_PAINT, 0, 0);
    viewer::wheel_old_proc = previous;

    EXPECT_EQ(wheel_answer, 4711);
    EXPECT_EQ(key_answer, 4711);
    EXPECT_EQ(paint_answer, 4711);
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0].msg, WM_MOUSEWHEEL);
    // The high word 0xFF88 is -120 as a signed 16-bit delta, and the low word is the zero key
    // state.
    EXPECT_EQ(g_seen[0].wp, static_cast<WPARAM>(0xFF880000u));
    EXPECT_EQ(g_seen[0].fov_then, 104) << "the zoom comes before the message is handed on";
    EXPECT_EQ(g_seen[1].msg, WM_KEYDOWN);
    EXPECT_EQ(g_seen[2].msg, WM_PAINT);
    // The key went to the stand-in alone: no command ran.
    EXPECT_EQ(f.rot_y, 0);
    EXPECT_EQ(f.view_fov, 104);
}

} // namespace
